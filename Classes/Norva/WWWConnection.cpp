// Web requests of the engine on the platform's web connection.
#include "Classes/Norva/WWWConnection.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
std::string s_DelegateClassName = "NorvaWWWConnectionDelegate";
std::string s_ProviderClassName = "NorvaWWWRequestDefaultProvider";

// The provider is a plain function pointer, and null means none has been chosen yet.
typedef WWWRequest (*RequestProvider)(const std::string& method, const std::string& url, const WebHeaderList& headers);
RequestProvider s_Provider = nullptr;

WWWRequest DefaultProviderRequest(const std::string& method, const std::string& url, const WebHeaderList& headers)
{
    return WWWRequest{method, url, headers};
}

// Overwrites the text before it is released: credentials never linger in freed memory.
void Wipe(std::string& text)
{
    // explicit_bzero is used because a compiler may drop an ordinary memset on memory that is
    // about to be freed. shrink_to_fit then asks the string to give the wiped buffer back.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
    text.shrink_to_fit();
}

// The platform's error for a challenge left unanswered.
const char kCancelledChallenge[] = "The server asked for credentials and the request had none to answer with.";
}

// Both delegate classes keep their constructors protected and name this struct a friend, so
// delegates are made through here. An unknown class name is reported, and if AssertString returns,
// the base delegate is made.
struct WWWDelegateClasses
{
    static NorvaWWWConnectionDelegate* Make(const std::string& url, void* udata)
    {
        if (s_DelegateClassName == "NorvaWWWConnectionSelfSignedCertDelegate")
            return new NorvaWWWConnectionSelfSignedCertDelegate(url, udata);
        if (s_DelegateClassName != "NorvaWWWConnectionDelegate")
            AssertString("You MUST subclass NorvaWWWConnectionDelegate");
        return new NorvaWWWConnectionDelegate(url, udata);
    }
};

// A null name is stored as empty text, which matches no known class and so triggers the assertion
// in Make.
void SetWWWDelegateClassName(const char* name) { s_DelegateClassName = name != nullptr ? name : ""; }
// Takes effect only before the first request is built, because NewRequestForHTTPMethod reads the
// name just once, while s_Provider is still null.
void SetWWWRequestProviderClassName(const char* name) { s_ProviderClassName = name != nullptr ? name : ""; }

NorvaWWWConnectionDelegate* NorvaWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata)
{
    return WWWDelegateClasses::Make(url != nullptr ? url : "", udata);
}

WWWRequest NorvaWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                               const WebHeaderList& headers)
{
    // Looked up once and kept for the process.
    if (s_Provider == nullptr)
    {
        if (s_ProviderClassName != "NorvaWWWRequestDefaultProvider")
            AssertString("You MUST implement NorvaWWWRequestProvider protocol");
        s_Provider = &DefaultProviderRequest;
    }
    return s_Provider(method, url, headers);
}

NorvaWWWConnectionDelegate::NorvaWWWConnectionDelegate(const std::string& url, void* udata)
    : m_UData(udata)
{
    // Done in the body, not the initializer list: the call writes m_User and m_Password, which are
    // declared after m_URL and would not be constructed yet while m_URL was being initialized.
    m_URL = ExtractUserPassFromURL(url);
}

NorvaWWWConnectionDelegate::~NorvaWWWConnectionDelegate() { Cleanup(); }

std::string NorvaWWWConnectionDelegate::ExtractUserPassFromURL(const std::string& url)
{
    // Scheme, host, port, path, then (unlike a rebuild of those alone) the query and the fragment.
    return SplitURLUserInfo(url, m_User, m_Password);
}

// Credentials come from the address given to the constructor, so request.url can already be
// without them. The local copies are wiped once the connection has started, while m_User and
// m_Password stay until Cleanup. One delegate carries one transfer, since m_Connection is simply
// overwritten here.
void NorvaWWWConnectionDelegate::Start(const WWWRequest& request, const uint8_t* body, size_t bodyLength)
{
    // Only a full pair answers a challenge; an empty password never does.
    WebCredentials credentials;
    const bool answer = !m_User.empty() && !m_Password.empty();
    if (answer)
        credentials = WebCredentials{m_User, m_Password};
    m_Connection = WebConnection::Start(request.url, request.headers, body, bodyLength, this, answer ? &credentials : nullptr);
    Wipe(credentials.user);
    Wipe(credentials.password);
}

// May run more than once: the pointer is nulled after Destroy, so the destructor can follow an
// explicit call. Afterwards data() answers null and dataLength() 0.
void NorvaWWWConnectionDelegate::Cleanup()
{
    if (m_Connection != nullptr)
        m_Connection->Destroy();
    m_Connection = nullptr;
    m_URL.clear();
    Wipe(m_User);
    Wipe(m_Password);
}

bool NorvaWWWConnectionDelegate::HandleAuthenticationChallenge(bool, bool&) { return false; }

// Any challenge other than server trust is left untaken, which is what CancelledChallenge gets
// when it asks with serverTrust false.
bool NorvaWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(bool serverTrust, bool& success)
{
    // The connection evaluates the chain against the system's authorities before it
    // reaches here, so a server-trust challenge arrives only for a trusted chain.
    if (!serverTrust)
        return false;
    success = true;
    return true;
}

// True means the failure has been reported and the caller must stop; false means a subclass took
// the challenge with success, and the 401 goes on as an ordinary HTTP error. The retry count
// becomes 2 if credentials had already been sent for an earlier challenge, else 1. Setting
// m_Failed makes OnResponse ignore a response that still follows.
bool NorvaWWWConnectionDelegate::CancelledChallenge()
{
    bool success = false;
    if (HandleAuthenticationChallenge(false, success) && success)
        return false;
    // The first challenge went to the credentials when there were any; this one is cancelled.
    m_RetryCount = m_Connection->WasChallengeAnswered() ? 2 : 1;
    m_Failed = true;
    Receiver()->OnWWWFailure(kCancelledChallenge);
    return true;
}

void NorvaWWWConnectionDelegate::OnHttpError(int status, const char* reason)
{
    m_Status = status;
    // CancelledChallenge stands last in the condition because it reports to the receiver; it must
    // run only for a 401 that really came with a challenge.
    if (status == 401 && m_Connection->WasChallenged() && CancelledChallenge())
        return;
    Receiver()->OnWWWHttpError(status, reason);
}

void NorvaWWWConnectionDelegate::OnResponse(int status, uint32_t expectedLength, const char* headers)
{
    if (m_Failed)
        return;
    m_Status = status;
    m_EstimatedLength = expectedLength;
    // An answered challenge means the request needed one further try before this response.
    if (m_Connection->WasChallengeAnswered())
        m_RetryCount = 1;
    Receiver()->OnWWWResponse(status, expectedLength, headers);
}

void NorvaWWWConnectionDelegate::OnData(uint32_t received, uint32_t expected)
{
    // The receiver is told first, so an abort it asks for during the callback is passed on with
    // this same piece of data. The null test covers a receiver that called Cleanup meanwhile.
    Receiver()->OnWWWData(received, expected);
    if (shouldAbort && m_Connection != nullptr)
        m_Connection->RequestAbort();
}

void NorvaWWWConnectionDelegate::OnFailure(const char* description) { Receiver()->OnWWWFailure(description); }
void NorvaWWWConnectionDelegate::OnFinished() { Receiver()->OnWWWFinished(); }
void NorvaWWWConnectionDelegate::OnUploadProgress(uint64_t written, uint64_t expected)
{
    Receiver()->OnWWWUploadProgress(written, expected);
}

// The request is built from delegate->url(), not from the url argument, so user name and password
// do not end up in the request address. The caller owns the delegate and ends it with
// DestroyWWWConnection.
NorvaWWWConnectionDelegate* StartWWWConnectionGet(void* udata, const WebHeaderList& headers, const char* url)
{
    NorvaWWWConnectionDelegate* delegate = NorvaWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    delegate->Start(NorvaWWWConnectionDelegate::NewRequestForHTTPMethod("GET", delegate->url(), headers), nullptr, 0);
    return delegate;
}

NorvaWWWConnectionDelegate* StartWWWConnectionPost(void* udata, const WebHeaderList& headers, const char* url, const void* data,
                                                   unsigned length)
{
    NorvaWWWConnectionDelegate* delegate = NorvaWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    WWWRequest request = NorvaWWWConnectionDelegate::NewRequestForHTTPMethod("POST", delegate->url(), headers);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(length));
    request.headers.emplace_back("Content-Length", text);
    // Start takes a null body as no body at all. Pointing at this byte lets a POST without data
    // still send an empty body; data may be null only with length 0.
    static const uint8_t kNothing = 0;
    delegate->Start(request, data != nullptr ? static_cast<const uint8_t*>(data) : &kNothing, length);
    return delegate;
}

void DestroyWWWConnection(NorvaWWWConnectionDelegate* delegate) { delete delegate; }
const void* GetWWWConnectionData(NorvaWWWConnectionDelegate* delegate) { return delegate->data(); }
unsigned GetWWWConnectionDataLength(NorvaWWWConnectionDelegate* delegate) { return unsigned(delegate->dataLength()); }
// The pointer belongs to the delegate's own string and ends with Cleanup or destruction.
const char* GetWWWConnectionURL(NorvaWWWConnectionDelegate* delegate) { return delegate->url().c_str(); }
// Only raises a flag. OnData acts on it, so the transfer goes on until the next piece of data
// arrives.
void AbortWWWConnection(NorvaWWWConnectionDelegate* delegate) { delegate->shouldAbort = true; }
