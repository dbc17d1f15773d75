// The application layer's URL connection: one request (GET or POST with headers)
// whose response, data, failure and completion reach a delegate on the main thread,
// while the connections are pumped (once per frame, or by a caller that waits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class WebConnectionDelegate
{
public:
    // The HTTP status is outside 200 to 299; the connection is cancelled after the response.
    virtual void OnHttpError(int status, const char* reason) = 0;
    // headers: one "Name: value" line per header; expected length 0 when none is announced.
    virtual void OnResponse(int status, uint32_t expectedLength, const char* headers) = 0;
    virtual void OnData(uint32_t received, uint32_t expected) = 0;
    virtual void OnFailure(const char* description) = 0;
    virtual void OnFinished() = 0;
    virtual void OnUploadProgress(uint64_t written, uint64_t expected) = 0;

protected:
    ~WebConnectionDelegate() = default;
};

typedef std::vector<std::pair<std::string, std::string>> WebHeaderList;

// A user name and password that answer the first challenge of the request's own
// scheme, host and port (never one after a redirect elsewhere).
struct WebCredentials
{
    std::string user, password;
};

class WebConnection
{
public:
    // A POST when body is given, else a GET. Never null: a request that cannot start
    // fails at the next pump. Besides the system's authorities, HTTPS trusts those of
    // the file the setting NORVA_WEB_CA_FILE names, when it is set.
    static WebConnection* Start(const std::string& url, const WebHeaderList& headers, const uint8_t* body, size_t bodyLength,
                                WebConnectionDelegate* delegate, const WebCredentials* credentials = nullptr);

    const uint8_t* GetData() const { return m_Data.empty() ? nullptr : m_Data.data(); }
    size_t GetLength() const { return m_Data.size(); }
    const std::string& GetURL() const { return m_URL; }
    // Cancelled at its next data callback; no further callback arrives.
    void RequestAbort() { m_AbortRequested = true; }
    bool IsAbortRequested() const { return m_AbortRequested; }
    // The response delivered carried an authentication challenge (WWW-Authenticate).
    bool WasChallenged() const { return m_SawChallenge; }
    // The credentials answered a challenge of this request.
    bool WasChallengeAnswered() const { return m_ChallengeAnswered; }
    // Cancels it when it still runs and frees it; its delegate is not called again.
    void Destroy();

private:
    friend struct WebConnectionAccess;
    friend struct WebConnectionCallbacks;
    WebConnection() = default;
    ~WebConnection();

    void* m_Easy = nullptr;
    void* m_HeaderList = nullptr;
    WebConnectionDelegate* m_Delegate = nullptr;
    std::string m_URL;
    std::vector<uint8_t> m_Body;
    std::vector<uint8_t> m_Data;
    std::string m_HeaderText;
    std::string m_StartError;
    // Why the transfer was stopped on our side (a size beyond the limit), when it was.
    std::string m_Refusal;
    long m_Status = 0;
    uint32_t m_ExpectedLength = 0;
    size_t m_DataDelivered = 0;
    uint64_t m_UploadWritten = 0, m_UploadExpected = 0, m_UploadDelivered = 0;
    bool m_HeadersDone = false;
    bool m_ResponseDelivered = false;
    bool m_AbortRequested = false;
    bool m_Ended = false;
    bool m_Destroyed = false;
    bool m_HttpError = false;
    bool m_SawLocation = false;
    bool m_SawChallenge = false;
    bool m_Compressed = false;
    bool m_ChallengeAnswered = false;
    bool m_HasCredentials = false;
};

// Runs the transfers and delivers their callbacks; waits up to waitMilliseconds for
// network activity first (0: no wait).
void PumpWebConnections(int waitMilliseconds = 0);
size_t GetActiveWebConnectionCount();
// The URL without user name and password, for messages.
std::string RemoveURLUserInfo(const std::string& url);
// The same, with the user name and password it held, percent-decoded (empty
// when it held none); the query and the fragment stay.
std::string SplitURLUserInfo(const std::string& url, std::string& user, std::string& password);
