// The shell's side of the engine's web requests: a connection delegate that owns
// one transfer on the platform's web connection and forwards each event at once
// to the engine's request object, the request provider that builds the request,
// and the plain functions by which the engine starts, reads, aborts and destroys
// a transfer. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include "Platform/Web/WebConnection.h"

// The engine's request object as the delegate sees it (the opaque udata).
class WWWRequestReceiver
{
public:
    virtual void OnWWWResponse(int status, uint32_t expectedLength, const char* headers) = 0;
    virtual void OnWWWHttpError(int status, const char* text) = 0;
    virtual void OnWWWData(uint32_t received, uint32_t expectedLength) = 0;
    virtual void OnWWWUploadProgress(uint64_t written, uint64_t expected) = 0;
    virtual void OnWWWFailure(const char* description) = 0;
    virtual void OnWWWFinished() = 0;

protected:
    ~WWWRequestReceiver() = default;
};

// What a request provider builds: method, address (no user name or password) and
// header fields; the connection adds the body.
struct WWWRequest
{
    std::string method;
    std::string url;
    WebHeaderList headers;
};

class NorvaWWWConnectionDelegate : public WebConnectionDelegate
{
public:
    // A new delegate of the class the delegate class name selects.
    static NorvaWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    // The request of the provider the provider class name selects.
    static WWWRequest NewRequestForHTTPMethod(const std::string& method, const std::string& url, const WebHeaderList& headers);

    virtual ~NorvaWWWConnectionDelegate();

    const std::string& url() const { return m_URL; }
    const std::string& user() const { return m_User; }
    const std::string& password() const { return m_Password; }
    WebConnection* connection() const { return m_Connection; }
    int status() const { return m_Status; }
    uint32_t estimatedLength() const { return m_EstimatedLength; }
    int retryCount() const { return m_RetryCount; }
    const uint8_t* data() const { return m_Connection != nullptr ? m_Connection->GetData() : nullptr; }
    size_t dataLength() const { return m_Connection != nullptr ? m_Connection->GetLength() : 0; }
    void* udata() const { return m_UData; }
    bool shouldAbort = false;

    // Starts the transfer of request (body null: none).
    void Start(const WWWRequest& request, const uint8_t* body, size_t bodyLength);
    // Cancels the transfer and forgets the address, credentials, headers and data.
    void Cleanup();

    // The address rebuilt without its user name and password (the query and the
    // fragment are kept); the credentials are stored.
    std::string ExtractUserPassFromURL(const std::string& url);

protected:
    NorvaWWWConnectionDelegate(const std::string& url, void* udata);
    // A subclass may take a challenge itself: true (and success set) ends it.
    // serverTrust: the challenge is the server's certificate.
    virtual bool HandleAuthenticationChallenge(bool serverTrust, bool& success);

private:
    friend struct WWWDelegateClasses;
    // WebConnectionDelegate
    void OnHttpError(int status, const char* reason) override;
    void OnResponse(int status, uint32_t expectedLength, const char* headers) override;
    void OnData(uint32_t received, uint32_t expected) override;
    void OnFailure(const char* description) override;
    void OnFinished() override;
    void OnUploadProgress(uint64_t written, uint64_t expected) override;

    WWWRequestReceiver* Receiver() const { return static_cast<WWWRequestReceiver*>(m_UData); }
    // A challenge the credentials did not (or could not) answer: the connection fails.
    bool CancelledChallenge();

    void* m_UData = nullptr;
    WebConnection* m_Connection = nullptr;
    std::string m_URL, m_User, m_Password;
    int m_Status = 200;
    uint32_t m_EstimatedLength = 0;
    int m_RetryCount = 0;
    bool m_Failed = false;
};

// Answers server-trust challenges with the system's evaluation of the chain.
class NorvaWWWConnectionSelfSignedCertDelegate : public NorvaWWWConnectionDelegate
{
protected:
    friend struct WWWDelegateClasses;
    using NorvaWWWConnectionDelegate::NorvaWWWConnectionDelegate;
    bool HandleAuthenticationChallenge(bool serverTrust, bool& success) override;
};

// The class names that select the delegate ("NorvaWWWConnectionDelegate") and the
// request provider ("NorvaWWWRequestDefaultProvider"); set before the first request.
void SetWWWDelegateClassName(const char* name);
void SetWWWRequestProviderClassName(const char* name);

// The engine's calls. udata is the engine's WWWRequestReceiver.
NorvaWWWConnectionDelegate* StartWWWConnectionGet(void* udata, const WebHeaderList& headers, const char* url);
NorvaWWWConnectionDelegate* StartWWWConnectionPost(void* udata, const WebHeaderList& headers, const char* url, const void* data,
                                                   unsigned length);
void DestroyWWWConnection(NorvaWWWConnectionDelegate* delegate);
const void* GetWWWConnectionData(NorvaWWWConnectionDelegate* delegate);
unsigned GetWWWConnectionDataLength(NorvaWWWConnectionDelegate* delegate);
const char* GetWWWConnectionURL(NorvaWWWConnectionDelegate* delegate);
void AbortWWWConnection(NorvaWWWConnectionDelegate* delegate);
