// Files that are whole or missing, never torn: a writer fills a piece of its
// own beside the file it makes, named for this process and this write and
// ending in ".part" (a name no reader of the cache takes for a file), and
// moves it onto the file's name only once complete. A process killed in the
// middle of a write leaves at most such a piece; later writers into that
// folder sweep it away.
#pragma once

#include <string>
#include <vector>

// True for the name of a piece (no folder): "<file>.<process id>-<number>.part",
// letter case aside.
bool IsPartialFileName(const std::wstring& name);

// One write of a file through a piece of its own. Creates nothing itself:
// the writer creates and fills Path(), closes it, then commits. A piece not
// committed is deleted by Discard or the destructor (the writer has closed
// it by then).
class CPartialFile {
public:
    // The piece's name is picked beside target, unique in this process.
    explicit CPartialFile(const std::wstring& target);
    ~CPartialFile();
    CPartialFile(const CPartialFile&) = delete;
    CPartialFile& operator=(const CPartialFile&) = delete;

    const std::wstring& Path() const { return path_; }
    const std::wstring& Target() const { return target_; }

    // Flushes the piece to the disk, then moves it onto the target, replacing
    // a file there (of a write that ended first). True when the target holds
    // a whole file afterwards: this one, or, when the name was in use and
    // could not be replaced (another write of it moving its piece there at
    // the same moment), what is there. False when no piece was written or it
    // could not be flushed. A piece not moved is deleted.
    bool Commit();
    // Deletes the piece: the write failed, was stopped or came too late.
    void Discard();

private:
    std::wstring target_;
    std::wstring path_;
    bool settled_;
};

// Deletes, in the folder of each path (each folder once), the pieces that no
// write of this process is making: those a killed process left behind.
void SweepStalePartialFiles(const std::vector<std::wstring>& paths);
