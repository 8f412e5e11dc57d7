#include "client/services/api/HttpTransport.h"

#include <windows.h>
#include <shlwapi.h>

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>

#include "client/services/common/PartialFile.h"
#include "client/services/common/WorkerThreads.h"

namespace {

const char kUserAgent[] = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";

// Downloads of one DownloadFiles call under way at once; the rest start as
// these end. Far more than a line list has flags.
const size_t kMostParallelDownloads = 32;
// How often DownloadFiles looks at its end and at a stop request while its
// transfers wait for data.
const int kDownloadPollMs = 100;
const int kProbeNoHandle = 93;

std::string TrimSpaces(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// "Host: " plus the authority of the URL, or an empty item for a URL
// without "://".
std::string HostHeader(const std::string& url)
{
    std::string trimmed = TrimSpaces(url);
    size_t scheme = trimmed.find("://");
    if (scheme == std::string::npos) return std::string();
    size_t start = scheme + 3;
    size_t slash = trimmed.find('/', start);
    return "Host: " + trimmed.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

// Appends every piece of the block between "\r", "\n" and ";" that is longer
// than one character. The whole block is used, whatever its length.
curl_slist* AppendExtraHeaders(curl_slist* list, const char* block)
{
    std::string text(block);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n;", pos);
        if (end == std::string::npos) end = text.size();
        if (end - pos > 1) list = curl_slist_append(list, text.substr(pos, end - pos).c_str());
        pos = end + 1;
    }
    return list;
}

// Progress callback of every transfer: a worker that has been stopped leaves
// libcurl at once instead of waiting for its time-outs, so the program's
// shut-down does not wait for it.
int AbortWhenStopped(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return WorkerStopRequested() ? 1 : 0;
}

void AbortTransferWhenStopped(CURL* handle)
{
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopped);
}

size_t LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

void EnsureParentDirectory(const std::wstring& path)
{
    size_t sep = LastSeparator(path);
    if (sep != std::wstring::npos) CHttpClient::EnsureDirectory(path.substr(0, sep));
}

// The piece a download or a reply's copy writes, its folders made, open
// empty for the whole transfer (one handle, which no other hand can delete
// or keep to itself meanwhile); null when it cannot be opened.
FILE* OpenPiece(const CPartialFile& piece)
{
    EnsureParentDirectory(piece.Target());
    return _wfopen(piece.Path().c_str(), L"wb");
}

// A download's handle writing to file: what every download shares. How it
// ends when it is late or its worker is stopped is the caller's.
CURL* NewDownloadHandle(const char* url, FILE* file)
{
    CURL* handle = curl_easy_init();
    if (!handle) return nullptr;
    curl_easy_setopt(handle, CURLOPT_URL, url);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CHttpClient::OnFileData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    return handle;
}

// Releases a download's handle and file; true for a complete transfer with a
// final status of 200 to 399, whose piece then becomes the file. Else the
// piece is deleted.
bool FinishDownload(CURL* handle, CURLcode result, FILE* file, CPartialFile& piece)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    curl_easy_cleanup(handle);
    // A piece whose last bytes could not be written is not whole.
    const bool closed = fclose(file) == 0;
    if (result == CURLE_OK && status >= 200 && status <= 399 && closed) return piece.Commit();
    piece.Discard();
    return false;
}

}  // namespace

bool InitLibCurl()
{
    // OpenSSL is linked statically: it learns of no thread's end and keeps
    // each worker's random generators and error queue (some kilobytes a
    // thread, three threads a connect cycle) unless the thread lets them go.
    SetWorkerThreadEndHook(&OPENSSL_thread_stop);
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void CleanupLibCurl()
{
    curl_global_cleanup();
}

CHttpClient::CHttpClient() : m_handle(nullptr), m_outputFile(nullptr) {}

CHttpClient::~CHttpClient()
{
    Cleanup();
}

bool CHttpClient::Init(const char* cookieFile)
{
    m_errorText.clear();
    m_handle = curl_easy_init();
    if (!m_handle) return false;
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CHttpClient::OnWriteData);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_HEADERFUNCTION, &CHttpClient::OnHeaderData);
    curl_easy_setopt(m_handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(m_handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, 1L);
    AbortTransferWhenStopped(m_handle);
    if (cookieFile && *cookieFile) {
        curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, cookieFile);
        curl_easy_setopt(m_handle, CURLOPT_COOKIEJAR, cookieFile);
    }
    SetTimeouts(30, 30);
    return true;
}

void CHttpClient::GoOnWhenStopped()
{
    if (m_handle) curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 1L);
}

bool CHttpClient::SetTimeouts(int totalSeconds, int connectSeconds)
{
    if (m_handle) {
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT, static_cast<long>(totalSeconds));
        curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectSeconds));
    }
    return true;
}

void CHttpClient::Cleanup()
{
    if (m_handle) {
        curl_easy_cleanup(m_handle);
        m_handle = nullptr;
    }
}

void CHttpClient::SetPostData(const std::string& data)
{
    if (data.empty() || !m_handle) return;
    curl_easy_setopt(m_handle, CURLOPT_POST, 1L);
    curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, data.c_str());
    curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(data.size()));
}

int CHttpClient::Request(const std::string& url, int type, std::string& body, const char* extraHeaders,
                         const std::wstring& outputFile)
{
    if (!outputFile.empty()) DeleteFileW(outputFile.c_str());
    if (url.empty()) return 0;
    std::unique_ptr<CPartialFile> piece;
    if (!outputFile.empty()) {
        SweepStalePartialFiles({outputFile});
        piece.reset(new CPartialFile(outputFile));
        m_outputFile = OpenPiece(*piece);
        // A copy that cannot be written is no copy: nothing is asked for.
        if (!m_outputFile) {
            body = curl_easy_strerror(CURLE_WRITE_ERROR);
            return 0;
        }
    }

    std::string fullUrl = url;
    if (url.find("http://") == std::string::npos && url.find("https://") == std::string::npos)
        fullUrl = "http://" + url;

    bool ok = Perform(fullUrl, type, extraHeaders);
    int status = GetResponseCode();
    if (piece) ok = FinishOutputFile(ok, *piece);
    if (ok) {
        body = m_bodyText;
        return status;
    }
    body = m_handle ? m_errorText : "InitLibCurl is not invoked";
    // A transfer that broke after the status line is still a failure: its
    // status must not make the error text pass for the server's reply.
    return 0;
}

bool CHttpClient::FinishOutputFile(bool ok, CPartialFile& piece)
{
    // A piece whose last bytes could not be written is not whole.
    const bool closed = fclose(m_outputFile) == 0;
    m_outputFile = nullptr;
    // An empty reply makes no file, as nothing of it was copied.
    if (ok && closed && m_bodyText.empty()) {
        piece.Discard();
        return true;
    }
    if (ok && closed && piece.Commit()) return true;
    piece.Discard();
    if (ok) m_errorText = curl_easy_strerror(CURLE_WRITE_ERROR);
    return false;
}

bool CHttpClient::Perform(const std::string& url, int type, const char* extraHeaders)
{
    m_headerText.clear();
    m_bodyText.clear();
    if (!m_handle) {
        m_errorText = curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT);
        return false;
    }

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "Accept-Language: zh-CN");
    headers = curl_slist_append(headers, (std::string("User-Agent: ") + kUserAgent).c_str());
    headers = curl_slist_append(headers, "Accept-Encoding: gzip, deflate");
    headers = curl_slist_append(headers, HostHeader(url).c_str());
    headers = curl_slist_append(headers, "Connection: Keep-Alive");
    if (type == HTTP_REQUEST_PATCH) headers = curl_slist_append(headers, "X-HTTP-Method-Override: PATCH");
    if (extraHeaders) headers = AppendExtraHeaders(headers, extraHeaders);

    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (type == HTTP_REQUEST_GET)
        curl_easy_setopt(m_handle, CURLOPT_HTTPGET, 1L);
    else if (type == HTTP_REQUEST_PATCH)
        curl_easy_setopt(m_handle, CURLOPT_CUSTOMREQUEST, "PATCH");
    curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
    CURLcode result = curl_easy_perform(m_handle);

    if (result != CURLE_OK) m_errorText = curl_easy_strerror(result);
    // The handle must not keep pointing at the list freed here.
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl_slist_free_all(headers);
    return result == CURLE_OK;
}

int CHttpClient::GetResponseCode()
{
    long code = 0;
    if (!m_handle || curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) return 0;
    return static_cast<int>(code);
}

bool CHttpClient::DownloadFile(void* userData, const char* url, const std::wstring& path,
                               DownloadProgressCallback progress, long timeoutMs)
{
    DeleteFileW(path.c_str());
    if (!url || !*url) return false;
    // No time left is no transfer; libcurl would take 0 as no limit at all.
    if (timeoutMs <= 0) return false;
    SweepStalePartialFiles({path});
    CPartialFile piece(path);
    FILE* file = OpenPiece(piece);
    if (!file) return false;
    CURL* handle = NewDownloadHandle(url, file);
    if (!handle) {
        fclose(file);
        return false;
    }
    // One limit from the first connect to the last byte: a host that drips a
    // byte now and then passes any speed check, and only a total bound keeps
    // it from holding the worker (and a sign-in waiting on it).
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);

    DownloadProgressContext context = {userData, handle, progress};
    if (progress) {
        // Its reports end the transfer of a stopped worker too.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CHttpClient::OnTransferInfo);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &context);
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    } else {
        AbortTransferWhenStopped(handle);
    }
    const CURLcode result = curl_easy_perform(handle);
    return FinishDownload(handle, result, file, piece);
}

void CHttpClient::DownloadFiles(std::vector<DownloadJob>& jobs, long timeoutMs)
{
    for (DownloadJob& job : jobs) {
        job.done = false;
        DeleteFileW(job.path.c_str());
    }
    if (timeoutMs <= 0 || jobs.empty()) return;
    std::vector<std::wstring> paths;
    for (const DownloadJob& job : jobs) paths.push_back(job.path);
    SweepStalePartialFiles(paths);
    CURLM* multi = curl_multi_init();
    if (!multi) return;
    // One end for all, this loop's own: a job that starts late, when another
    // ends, gets only what is left of it. The handles have no limit of their
    // own, nor do they end themselves when the worker is stopped: every late
    // or stopped file is given up below, in one way, whichever comes first.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    struct Transfer {
        CURL* handle;
        FILE* file;
        std::unique_ptr<CPartialFile> piece;
        size_t job;
    };
    std::vector<Transfer> running;
    size_t next = 0;
    for (;;) {
        while (next < jobs.size() && running.size() < kMostParallelDownloads && !WorkerStopRequested()) {
            DownloadJob& job = jobs[next];
            const size_t index = next++;
            if (job.url.empty() || GetTickCount64() >= end) continue;
            std::unique_ptr<CPartialFile> piece(new CPartialFile(job.path));
            FILE* file = OpenPiece(*piece);
            if (!file) continue;
            CURL* handle = NewDownloadHandle(job.url.c_str(), file);
            if (handle && curl_multi_add_handle(multi, handle) == CURLM_OK) {
                running.push_back({handle, file, std::move(piece), index});
                continue;
            }
            if (handle) curl_easy_cleanup(handle);
            fclose(file);
        }
        if (running.empty()) break;

        int active = 0;
        curl_multi_perform(multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            for (size_t i = 0; i < running.size(); ++i) {
                if (running[i].handle != message->easy_handle) continue;
                Transfer done = std::move(running[i]);
                const CURLcode result = message->data.result;
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                curl_multi_remove_handle(multi, done.handle);
                jobs[done.job].done = FinishDownload(done.handle, result, done.file, *done.piece);
                break;
            }
        }
        // Past the common end, or once the worker is stopped, nothing is
        // waited for any more: what is still under way is late.
        if (WorkerStopRequested() || GetTickCount64() >= end) {
            for (Transfer& left : running) {
                curl_multi_remove_handle(multi, left.handle);
                FinishDownload(left.handle, CURLE_OPERATION_TIMEDOUT, left.file, *left.piece);
            }
            running.clear();
            break;
        }
        if (!running.empty()) curl_multi_poll(multi, nullptr, 0, kDownloadPollMs, nullptr);
    }
    curl_multi_cleanup(multi);
}

int CHttpClient::ProbeViaProxy(const std::string& proxy, const std::string& target)
{
    if (proxy.empty()) return 0;
    if (target.empty()) return -1;
    CURL* handle = curl_easy_init();
    if (!handle) return kProbeNoHandle;
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kProbeTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(kProbeTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
    AbortTransferWhenStopped(handle);
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    CURLcode result = curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    if (result == CURLE_OK) result = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    return static_cast<int>(result);
}

size_t CHttpClient::OnWriteData(char* data, size_t size, size_t count, void* client)
{
    CHttpClient* self = static_cast<CHttpClient*>(client);
    size_t bytes = size * count;
    // A copy that lost bytes ends the transfer: it fails with a write error.
    if (self->m_outputFile && fwrite(data, 1, bytes, self->m_outputFile) != bytes) return 0;
    self->m_bodyText.append(data, bytes);
    return bytes;
}

size_t CHttpClient::OnHeaderData(char* data, size_t size, size_t count, void* client)
{
    CHttpClient* self = static_cast<CHttpClient*>(client);
    self->m_headerText.append(data, size * count);
    return size * count;
}

size_t CHttpClient::OnFileData(char* data, size_t size, size_t count, void* file)
{
    size_t written = fwrite(data, size, count, static_cast<FILE*>(file));
    return written == count ? size * count : written;
}

int CHttpClient::OnTransferInfo(void* context, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                                curl_off_t uploadNow)
{
    if (WorkerStopRequested()) return 1;
    DownloadProgressContext* ctx = static_cast<DownloadProgressContext*>(context);
    double speed = 0;
    // The double-valued speed is what the callback reports; libcurl marks it
    // deprecated in favour of an integer one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (curl_easy_getinfo(ctx->handle, CURLINFO_SPEED_DOWNLOAD, &speed) != CURLE_OK) speed = 0;
#pragma GCC diagnostic pop
    return ctx->callback(ctx->userData, downloadTotal, downloadNow, speed) ? 0 : 1;
}

bool CHttpClient::EnsureDirectory(const std::wstring& path)
{
    if (PathIsDirectoryW(path.c_str())) return true;
    size_t sep = LastSeparator(path);
    if (sep == std::wstring::npos) return false;
    std::wstring parent = path.substr(0, sep);
    if (!PathIsDirectoryW(parent.c_str()) && !EnsureDirectory(parent)) return false;
    return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}
