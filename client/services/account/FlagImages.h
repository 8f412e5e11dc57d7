// Images the service names by URL (line flags, the advertisement) kept as
// files in the "cache" folder of the program directory, and SVG flags turned
// into PNG files for the line tiles.
#pragma once

#include <string>
#include <vector>

#include "client/services/api/HttpTransport.h"

// ProgramDirectory + "cache\".
std::wstring CacheFolder();

// False for a name that would not name a plain file inside the cache folder:
// empty, "." or "..", holding a separator, ":" or a control character, ending
// in "." or " " (Windows drops those, so "CON." is CON), a device name such
// as CON, NUL, COM1 or LPT1, with or without an extension, or the name of a
// download's piece (IsPartialFileName), which is never a whole file.
bool IsSafeCacheFileName(const std::wstring& name);

// path = CacheFolder() + the URL's last component (the text after its last "/"
// or "\", converted from UTF-8). A name refused by IsSafeCacheFileName leaves
// path as the bare cache folder and returns false: nothing may be fetched.
bool CacheFilePathForUrl(const std::string& url, std::wstring& path);

// Fetches url into path unless the file is already there, not empty (always
// when force is set, replacing it; a failed transfer, or one not done within
// timeoutMs, leaves no file). True when the file exists afterwards; false for a null or
// empty URL.
bool DownloadIfMissing(const char* url, const std::wstring& path, const bool& force,
                       long timeoutMs = kDownloadTimeoutMs);

// Fetches, all at the same time and within timeoutMs together, the files of
// the list that are missing (a path named twice once, an empty URL never);
// a file that exists is not fetched again: every file appears only whole.
// An empty file counts as missing: an earlier client killed while it
// downloaded left it under the file's own name.
// Each one not fetched in time, or not fetched whole, is missing afterwards.
// The pieces a killed process left in the files' folders go, also when
// nothing is missing.
void DownloadMissingFiles(const std::vector<DownloadJob>& files, long timeoutMs = kDownloadTimeoutMs);

// Rasterises the SVG file to width x height pixels, scaled to fit without
// distortion from the top-left corner, and saves it as PNG, written beside
// pngPath and moved onto it once whole. False when the SVG cannot be read or
// parsed, has no size, or the sizes are not positive; true once the bitmap
// was made and handed to the PNG encoder (the save itself is not checked: a
// failed one leaves pngPath as it was). GDI+ must have been started.
bool SvgToPng(const std::wstring& svgPath, const std::wstring& pngPath, const int& width, const int& height);
