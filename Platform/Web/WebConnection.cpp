// URL connections over libcurl's multi interface. Transfers run inside the pump on
// the calling (main) thread; their events are delivered after each transfer step so
// that a delegate may destroy its connection from any callback.
#include "Platform/Web/WebConnection.h"

#include "Platform/Web/DownloadLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <list>
#include <strings.h>

// Runs URL requests on one shared libcurl multi handle and turns their progress into delegate
// calls. Start configures a transfer and puts it on the live list; the pump then lets libcurl call
// the header, body and progress callbacks, which just record what arrived in the connection. After
// that step Deliver compares the record with what was already delivered and calls the delegate.
// Because no delegate runs inside libcurl, a callback may destroy its connection; the object then
// waits on the doomed list until the pass is over.
struct WebConnectionAccess
{
    // The constructor and destructor are private, so this friend is the way for Start to create a
    // connection and for Destroy and the pump to delete one.
    static WebConnection* Make() { return new WebConnection(); }
    static void Free(WebConnection* connection) { delete connection; }
};

namespace
{
struct WebConnections
{
    CURLM* multi = nullptr;
    // Holds a connection from Start until Destroy. One that has ended stays here until its owner
    // destroys it.
    std::list<WebConnection*> live;
    // True during a pump pass: a nested pump returns at once, and Destroy defers the deletion.
    bool pumping = false;
    std::vector<WebConnection*> doomed; // destroyed while the pump ran
};

// Created at first use. If curl_multi_init gave null, the next call tries again; until then adding
// a handle fails and Start records its start error.
WebConnections& Connections()
{
    static WebConnections connections;
    if (connections.multi == nullptr)
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        connections.multi = curl_multi_init();
    }
    return connections;
}

// The texts the platform gives for a status (lower case, as its localized strings are).
const char* ReasonForStatus(long status)
{
    switch (status)
    {
    case 300:
        return "multiple choices";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 303:
        return "see other";
    case 304:
        return "not modified";
    case 307:
        return "temporarily redirected";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 402:
        return "payment required";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 406:
        return "unacceptable";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 411:
        return "length required";
    case 412:
        return "precondition failed";
    case 413:
        return "request too large";
    case 414:
        return "requested URL too long";
    case 415:
        return "unsupported media type";
    case 416:
        return "requested range not satisfiable";
    case 417:
        return "expectation failed";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    case 505:
        return "unsupported version";
    default:
        break;
    }
    // Codes without a text of their own fall back to their hundred: 204 gives "success", 429 gives
    // "client error". Anything outside 100 to 499 ends at "server error".
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    return "server error";
}

bool HasUserInfo(const std::string& url);

// Compares just the start of the text; an address shorter than the prefix, or an empty one, does
// not match. Callers pass the address given to Start, not the target of a redirect.
bool IsHttpURL(const std::string& url) { return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0; }

}

// Member access for the C callbacks.
struct WebConnectionCallbacks
{
    // libcurl calls this once per header line, without a terminating zero. Returning anything but
    // the given length ends the transfer with a write error.
    static size_t OnHeaderLine(char* text, size_t size, size_t count, void* user)
    {
        WebConnection* connection = static_cast<WebConnection*>(user);
        const size_t length = size * count;
        std::string line(text, length);
        // With the line end stripped, the blank line that closes a header block becomes empty,
        // which is the signal below to judge the whole response.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        WebConnection* c = connection;
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            // A new response (after a redirect or an interim answer) replaces the last.
            c->m_HeaderText.clear();
            // m_ChallengeAnswered is not reset with the others: it belongs to the request, so that
            // a second 401 after the credentials were sent is reported as the real response.
            c->m_HeadersDone = false;
            c->m_SawLocation = false;
            c->m_SawChallenge = false;
            c->m_Compressed = false;
            return length;
        }
        if (strncasecmp(line.c_str(), "Location:", 9) == 0)
            c->m_SawLocation = true;
        if (strncasecmp(line.c_str(), "WWW-Authenticate:", 17) == 0)
            c->m_SawChallenge = true;
        // The announced length is then that of the encoded body, not of the data.
        if (strncasecmp(line.c_str(), "Content-Encoding:", 17) == 0)
            c->m_Compressed = true;
        if (!line.empty())
        {
            const size_t colon = line.find(':');
            // Stored as "Name: value" with the blanks after the colon reduced to one; a line
            // without a colon is dropped.
            if (colon != std::string::npos)
            {
                size_t value = colon + 1;
                while (value < line.size() && line[value] == ' ')
                    ++value;
                c->m_HeaderText += line.substr(0, colon) + ": " + line.substr(value) + "\n";
            }
            return length;
        }
        // The blank line was reached, so all headers of this response are known and its status can
        // be judged.
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(c->m_Easy), CURLINFO_RESPONSE_CODE, &status);
        // Interim answers, redirects that are followed and the first challenge that the
        // address's credentials answer carry no response of their own.
        if (status < 200 || (status >= 300 && status < 400 && status != 304 && c->m_SawLocation))
            return length;
        // libcurl repeats the request with the credentials after this first 401. Trace: 401 sets
        // the flag and returns with m_HeadersDone still false, then the answer of the repeated
        // request, 200 or 401, is recorded below.
        if (status == 401 && c->m_SawChallenge && !c->m_ChallengeAnswered && (c->m_HasCredentials || HasUserInfo(c->m_URL)))
        {
            c->m_ChallengeAnswered = true;
            return length;
        }
        c->m_Status = status;
        curl_off_t announced = -1;
        curl_easy_getinfo(static_cast<CURL*>(c->m_Easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // Zero stands for "not announced": it covers -1 from libcurl, an empty body and a length
        // beyond 32 bits. The limit check below uses the full 64-bit value instead.
        c->m_ExpectedLength = announced > 0 && announced <= curl_off_t(UINT32_MAX) ? static_cast<uint32_t>(announced) : 0;
        c->m_HeadersDone = true;
        // A body announced beyond the limit is refused before any of it arrives.
        if (status >= 200 && status <= 299 && announced > 0 && uint64_t(announced) > GetDownloadSizeLimit())
        {
            // m_HeadersDone is already set, so an HTTP delegate still gets OnResponse, then
            // OnFailure with this text in place of libcurl's write error.
            c->m_Refusal = "The response announces " + std::to_string(announced) + " bytes, " + DescribeDownloadSizeLimit() + ".";
            return 0;
        }
        return length;
    }

    // Appends a piece of the body to m_Data, which keeps the whole body. Returning less than the
    // given length ends the transfer.
    static size_t OnBody(char* text, size_t size, size_t count, void* user)
    {
        WebConnection* c = static_cast<WebConnection*>(user);
        const size_t length = size * count;
        if (c->m_AbortRequested || c->m_Destroyed)
            return 0;
        if (c->m_HeadersDone && (c->m_Status < 200 || c->m_Status > 299) && !c->m_URL.empty() && IsHttpURL(c->m_URL))
        {
            // An error status ends the transfer before its body.
            c->m_HttpError = true;
            // Deliver reports this status through OnHttpError and ends there, so the write error
            // caused by this return does not reach the delegate as OnFailure.
            return 0;
        }
        // Decoded bytes (a compressed response) count, not what travelled.
        const uint64_t limit = GetDownloadSizeLimit();
        // Tested before anything is stored, so a body of exactly the limit passes and the first
        // byte beyond it is refused.
        if (c->m_Data.size() + length > limit)
        {
            c->m_Refusal = "The response holds " + DescribeDownloadSizeLimit() + ".";
            return 0;
        }
        // The announced length at once; else doubling, but never past the limit, so that
        // the largest buffer and the one it moves from stay below twice the limit.
        if (c->m_Data.size() + length > c->m_Data.capacity())
        {
            // An uncompressed body announced as 5000000 bytes reserves that much with its first
            // piece. With no usable length, a full 20 MiB buffer asks for 40 MiB and gets 32 MiB
            // under the default limit.
            const uint64_t wanted = c->m_ExpectedLength > c->m_Data.size() + length && !c->m_Compressed
                                        ? c->m_ExpectedLength
                                        : std::max<uint64_t>(c->m_Data.capacity() * 2, c->m_Data.size() + length);
            c->m_Data.reserve(static_cast<size_t>(std::min(wanted, limit)));
        }
        c->m_Data.insert(c->m_Data.end(), text, text + length);
        return length;
    }

    // Runs during a transfer even when no body arrives, so an abort request also stops one that is
    // still waiting or uploading. A nonzero result makes libcurl end the transfer.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        WebConnection* c = static_cast<WebConnection*>(user);
        c->m_UploadWritten = static_cast<uint64_t>(uploaded);
        c->m_UploadExpected = static_cast<uint64_t>(uploadTotal);
        return c->m_AbortRequested ? 1 : 0;
    }

    // Delivers what happened since the last pass; false once the connection ended.
    static void Deliver(WebConnection* c, bool transferDone, CURLcode result)
    {
        // The order is start error, upload progress, response, abort, data, end. After a callback
        // m_Destroyed is tested before going on, since the delegate may have called Destroy; the
        // object itself stays readable until the pump frees it.
        if (c->m_Destroyed || c->m_Ended)
            return;
        WebConnectionDelegate* delegate = c->m_Delegate;
        if (!c->m_StartError.empty())
        {
            // Ended before the callback, so nothing more is delivered whatever the delegate does.
            End(c);
            delegate->OnFailure(c->m_StartError.c_str());
            return;
        }
        // Several progress reports within one pass become one call with the latest numbers; an
        // unknown total (0) gives none.
        if (c->m_UploadWritten != c->m_UploadDelivered && c->m_UploadExpected != 0)
        {
            c->m_UploadDelivered = c->m_UploadWritten;
            delegate->OnUploadProgress(c->m_UploadWritten, c->m_UploadExpected);
            if (c->m_Destroyed)
                return;
        }
        const bool http = IsHttpURL(c->m_URL);
        if (c->m_HeadersDone && !c->m_ResponseDelivered && http)
        {
            c->m_ResponseDelivered = true;
            if (c->m_Status < 200 || c->m_Status > 299)
            {
                End(c);
                // For a 404 the delegate gets OnHttpError(404, "not found"), then OnResponse, and
                // neither data, failure nor completion.
                delegate->OnHttpError(static_cast<int>(c->m_Status), ReasonForStatus(c->m_Status));
                if (!c->m_Destroyed)
                    delegate->OnResponse(static_cast<int>(c->m_Status), c->m_ExpectedLength, c->m_HeaderText.c_str());
                return;
            }
            delegate->OnResponse(static_cast<int>(c->m_Status), c->m_ExpectedLength, c->m_HeaderText.c_str());
            if (c->m_Destroyed)
                return;
        }
        // Placed after the response so that an abort requested within OnResponse takes effect
        // before any data is delivered. It ends without a callback.
        if (c->m_AbortRequested)
        {
            End(c);
            return;
        }
        if (c->m_Data.size() != c->m_DataDelivered)
        {
            if (!c->m_ResponseDelivered)
            {
                // Not HTTP (a file address): status 200, no headers, no length.
                c->m_ResponseDelivered = true;
                delegate->OnResponse(200, 0, nullptr);
                if (c->m_Destroyed)
                    return;
            }
            // Pieces of 1000 and 500 bytes received in one pass give a single OnData with 1500:
            // the number is the total so far, not the growth.
            c->m_DataDelivered = c->m_Data.size();
            delegate->OnData(static_cast<uint32_t>(c->m_Data.size()), c->m_ExpectedLength);
            if (c->m_Destroyed || c->m_AbortRequested)
            {
                if (!c->m_Destroyed)
                    End(c);
                return;
            }
        }
        if (!transferDone)
            return;
        End(c);
        if (result == CURLE_OK)
        {
            // An empty file passes no data, so its response is delivered here to keep OnResponse
            // before OnFinished.
            if (!c->m_ResponseDelivered)
            {
                c->m_ResponseDelivered = true;
                delegate->OnResponse(200, 0, nullptr);
                if (c->m_Destroyed)
                    return;
            }
            delegate->OnFinished();
        }
        else if (!c->m_Refusal.empty())
            delegate->OnFailure(c->m_Refusal.c_str());
        else if (result == CURLE_OPERATION_TIMEDOUT)
            delegate->OnFailure(FormatStall().c_str());
        else
            delegate->OnFailure(curl_easy_strerror(result));
    }

    // Also serves a connection that could not be made in time, since Start gives the connect
    // timeout the same number of seconds.
    static std::string FormatStall()
    {
        return "The transfer received nothing for " + std::to_string(GetDownloadStallSeconds()) + " seconds.";
    }

    // Takes the handle off the multi handle, which stops the transfer and its C callbacks;
    // repeated calls do nothing. The easy handle lives on until the destructor. libcurl forbids
    // removing a handle from within its callbacks, so this must not be called from OnHeaderLine,
    // OnBody or OnProgress.
    static void End(WebConnection* c)
    {
        if (c->m_Ended)
            return;
        c->m_Ended = true;
        if (c->m_Easy != nullptr)
            curl_multi_remove_handle(Connections().multi, static_cast<CURL*>(c->m_Easy));
    }
};

WebConnection* WebConnection::Start(const std::string& url, const WebHeaderList& headers, const uint8_t* body, size_t bodyLength,
                                    WebConnectionDelegate* delegate, const WebCredentials* credentials)
{
    WebConnections& connections = Connections();
    WebConnection* c = WebConnectionAccess::Make();
    c->m_Delegate = delegate;
    c->m_URL = url;
    CURL* easy = curl_easy_init();
    c->m_Easy = easy;
    // Lets the pump find the connection that a completion message belongs to.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, c);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line above: a file address may be requested directly, but a server cannot
    // redirect to one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    // User name and password of the address answer a challenge of its own host only.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* authorities = std::getenv("NORVA_WEB_CA_FILE"); authorities != nullptr && *authorities != '\0')
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
    if (credentials != nullptr)
    {
        // libcurl keeps its own copies; the caller wipes its strings.
        c->m_HasCredentials = true;
        curl_easy_setopt(easy, CURLOPT_USERNAME, credentials->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, credentials->password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A peer that stops sending (or never answers) does not hold the download for ever.
    const long stall = GetDownloadStallSeconds();
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, stall);
    // Fewer than 1 byte per second over the stall time ends the transfer as timed out. There is no
    // limit on the total time, so a slow download that keeps moving goes on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebConnectionCallbacks::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, c);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebConnectionCallbacks::OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, c);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebConnectionCallbacks::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, c);
    // Without this libcurl does not call OnProgress, and aborts and upload counts would be missed.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    // libcurl uses the list during the transfer without copying it, so the connection keeps it
    // until the destructor.
    c->m_HeaderList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (body != nullptr)
    {
        // libcurl does not copy POSTFIELDS. This copy lets the caller release its body after
        // Start, and it must stay unchanged while the transfer runs.
        c->m_Body.assign(body, body + bodyLength);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, c->m_Body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    }
    if (curl_multi_add_handle(connections.multi, easy) != CURLM_OK)
        c->m_StartError = "The request could not be started.";
    // Added even after a failed start: the pump visits live connections, and that is how the
    // delegate learns of the error instead of from within Start.
    connections.live.push_back(c);
    return c;
}

WebConnection::~WebConnection()
{
    // The handle goes before the header list it refers to. Destroy has already taken it off the
    // multi handle through End.
    if (m_Easy != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(m_Easy));
    curl_slist_free_all(static_cast<curl_slist*>(m_HeaderList));
}

void WebConnection::Destroy()
{
    if (m_Destroyed)
        return;
    // Set first, so that a Deliver further up the stack stops when its callback returns.
    m_Destroyed = true;
    m_Delegate = nullptr;
    WebConnectionCallbacks::End(this);
    WebConnections& connections = Connections();
    connections.live.remove(this);
    // During a pump the pass still holds this pointer in its copy of the list, and Deliver may be
    // using it, so the deletion waits for the end of the pass.
    if (connections.pumping)
        connections.doomed.push_back(this);
    else
        WebConnectionAccess::Free(this);
}

void PumpWebConnections(int waitMilliseconds)
{
    WebConnections& connections = Connections();
    if (connections.pumping)
        return;
    connections.pumping = true;
    // Returns early on network activity. With no connections the wait is skipped, since nothing
    // could end it sooner.
    if (waitMilliseconds > 0 && !connections.live.empty())
        curl_multi_poll(connections.multi, nullptr, 0, waitMilliseconds, nullptr);
    int running = 0;
    curl_multi_perform(connections.multi, &running);
    std::vector<std::pair<WebConnection*, CURLcode>> done;
    int queued = 0;
    // Results are copied out before any delivery, because removing a handle, as End does,
    // invalidates its message.
    while (CURLMsg* message = curl_multi_info_read(connections.multi, &queued))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        if (owner != nullptr)
            done.emplace_back(reinterpret_cast<WebConnection*>(owner), message->data.result);
    }
    // Iterates over a copy because callbacks may start or destroy connections. A destroyed one is
    // skipped by Deliver; one started during this pass is delivered at the next pump.
    const std::vector<WebConnection*> live(connections.live.begin(), connections.live.end());
    for (WebConnection* c : live)
    {
        bool finished = false;
        CURLcode result = CURLE_OK;
        for (const auto& [which, code] : done)
            if (which == c)
            {
                finished = true;
                result = code;
            }
        WebConnectionCallbacks::Deliver(c, finished, result);
    }
    connections.pumping = false;
    for (WebConnection* c : connections.doomed)
        WebConnectionAccess::Free(c);
    connections.doomed.clear();
}

// Ended connections count too, until their owner destroys them.
size_t GetActiveWebConnectionCount() { return Connections().live.size(); }

namespace
{
bool HasUserInfo(const std::string& url) { return RemoveURLUserInfo(url) != url; }
}

std::string RemoveURLUserInfo(const std::string& url)
{
    std::string user, password;
    const std::string plain = SplitURLUserInfo(url, user, password);
    explicit_bzero(password.data(), password.size());
    return plain;
}

// From "user:p%40w@host/a@b" after the scheme this takes user "user" and password "p@w" and leaves
// "host/a@b". An address without a scheme or user part comes back unchanged, with both outputs
// empty.
std::string SplitURLUserInfo(const std::string& url, std::string& user, std::string& password)
{
    user.clear();
    password.clear();
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    // Searches backwards from the end of the host part: an '@' in the path or query is ignored,
    // and of several before it the last one separates.
    const size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    const size_t colon = url.find(':', hostStart);
    // A colon behind the '@' belongs to the port: "user@host:80" has a user and an empty password.
    const size_t userEnd = colon != std::string::npos && colon < at ? colon : at;
    auto decoded = [](const std::string& text) {
        int length = 0;
        char* plain = curl_easy_unescape(nullptr, text.c_str(), int(text.size()), &length);
        std::string out = plain != nullptr ? std::string(plain, size_t(length)) : std::string();
        // The decoded text may be a password, so libcurl's buffer is wiped before it is freed.
        if (plain != nullptr)
            explicit_bzero(plain, size_t(length));
        curl_free(plain);
        return out;
    };
    user = decoded(url.substr(hostStart, userEnd - hostStart));
    if (userEnd < at)
        password = decoded(url.substr(userEnd + 1, at - userEnd - 1));
    return url.substr(0, hostStart) + url.substr(at + 1);
}
