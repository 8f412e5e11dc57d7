// All HTTP and HTTPS traffic of the client: a thin owner of one libcurl easy
// handle for text requests, plus downloads to files (several side by side)
// and the connectivity probe through a proxy, each on a handle of its own.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CPartialFile;

// Process-wide libcurl set-up (curl_global_init with CURL_GLOBAL_ALL); true
// when it succeeded. Every worker thread then releases OpenSSL's state of
// that thread when it ends. Called once at start-up, before any worker runs.
bool InitLibCurl();
// curl_global_cleanup; called once at exit, after the workers have ended.
void CleanupLibCurl();

// Progress of a download: total bytes to fetch, bytes fetched so far, average
// speed in bytes per second. Return false to abort the download.
typedef bool (*DownloadProgressCallback)(void* userData, int64_t total, int64_t now, double speed);

// What DownloadFile hands to libcurl for its progress reports.
struct DownloadProgressContext {
    void* userData;
    CURL* handle;
    DownloadProgressCallback callback;
};

// One file of CHttpClient::DownloadFiles: url fetched into path; done tells
// whether it came whole.
struct DownloadJob {
    std::string url;
    std::wstring path;
    bool done;
};

// Request types of CHttpClient::Request; any other value behaves as POST.
enum HttpRequestType {
    HTTP_REQUEST_POST = 0,  // the body given to SetPostData
    HTTP_REQUEST_GET = 1,
    HTTP_REQUEST_PATCH = 3,  // method PATCH plus the override header
};

// The most one download may take, from its connect to its last byte. The
// client fetches only images of a few KiB (the line flags, the
// advertisement), which come within a second even over a slow link, TLS
// set-up included; a sign-in shows nothing until its advertisement is
// fetched or given up, so a host that stalls or drips must not make the
// user wait longer than this. An image not fetched within it is missing.
const long kDownloadTimeoutMs = 5000;
// The most a connectivity probe through the tunnel may take, its connect
// included.
const int kProbeTimeoutSeconds = 10;

// Used by one thread: a local of the worker that makes the request.
class CHttpClient {
public:
    CHttpClient();
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Creates the easy handle with the fixed options (no TLS verification,
    // redirects followed, 30 s time-outs). False when no handle could be made.
    bool Init(const char* cookieFile);
    // Total and connect time-outs of the handle; does nothing without a handle.
    bool SetTimeouts(int totalSeconds, int connectSeconds);
    // A stop of the calling worker no longer ends the handle's requests: they
    // run to their reply or their time-outs (a request whose reply names
    // something the client must undo).
    void GoOnWhenStopped();
    void Cleanup();
    // Makes the next requests POST this text. The text is not copied: the
    // caller keeps it alive until the requests are over. Empty text sets nothing.
    void SetPostData(const std::string& data);

    // Sends one request and returns the HTTP status, or 0 when the transfer
    // failed (the out body then holds libcurl's error text, never a reply).
    // An empty URL returns 0 and leaves the body untouched. When outputFile is
    // not empty, that file is deleted first and the reply body is also
    // written to it, through a piece of its own (PartialFile.h) that becomes
    // the file only once the reply came whole (an empty reply makes no file).
    // A copy that cannot be opened or written fails the request (0, libcurl's
    // text for a write error) and leaves neither the file nor a piece of it.
    // Pieces a killed process left in the folder go first.
    int Request(const std::string& url, int type, std::string& body, const char* extraHeaders,
                const std::wstring& outputFile);
    // One transfer with the fixed headers; true when libcurl reported success.
    bool Perform(const std::string& url, int type, const char* extraHeaders);
    // CURLINFO_RESPONSE_CODE of the handle, 0 when it cannot be read.
    int GetResponseCode();

    // Fetches url into path on a handle of its own, given up after timeoutMs
    // (none left: no transfer). The file at path is deleted first; the
    // download is written to a piece of its own beside it (PartialFile.h)
    // that becomes the file only for a complete transfer with a final status
    // of 200 to 399, the one case that returns true. Any other end deletes the
    // piece and leaves no file. Pieces a killed process left in the folder go
    // first.
    bool DownloadFile(void* userData, const char* url, const std::wstring& path, DownloadProgressCallback progress,
                      long timeoutMs = kDownloadTimeoutMs);
    // Fetches every job's URL into its path at the same time, each on a handle
    // of its own and all given up timeoutMs after the call (none left: no
    // transfer), so a host that holds its files costs only those. Each job's
    // file is written as DownloadFile writes it, and a job is done as
    // DownloadFile would be true; every other job leaves no file, nor a piece
    // of one. A stopped worker ends them all at once. No two jobs may name
    // one path (two calls may: each writes its own piece, and the last whole
    // one is the file).
    void DownloadFiles(std::vector<DownloadJob>& jobs, long timeoutMs = kDownloadTimeoutMs);
    // Opens a connection to target through proxy without sending a request.
    // Returns the libcurl result (0 when the tunnel works), 0 for an empty
    // proxy, -1 for an empty target, 93 when no handle could be made.
    int ProbeViaProxy(const std::string& proxy, const std::string& target);

    // libcurl callbacks.
    static size_t OnWriteData(char* data, size_t size, size_t count, void* client);
    static size_t OnHeaderData(char* data, size_t size, size_t count, void* client);
    static size_t OnFileData(char* data, size_t size, size_t count, void* file);
    static int OnTransferInfo(void* context, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                              curl_off_t uploadNow);

    // Creates the directory and any missing parents.
    static bool EnsureDirectory(const std::wstring& path);

private:
    // Header lines and body of the last request, as received.
    std::string m_headerText;
    std::string m_bodyText;
    CURL* m_handle;
    std::string m_errorText;
    // The piece the reply of Request is copied to, open while it runs.
    FILE* m_outputFile;

    // Closes the copy of a reply that ended as ok says and makes it the
    // file, or deletes it; false when the request fails (a reply that came
    // whole but whose copy did not, the error text then saying so).
    bool FinishOutputFile(bool ok, CPartialFile& piece);
};
