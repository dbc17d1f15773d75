// Web downloads over the URL connection stand-in, and the hand-over of an
// asset-bundle payload to its web stream.
#include "Runtime/Loading/WWW.h"

#include <algorithm>
#include <cstring>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WWWCached.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Loading/WebStreamHeader.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// Runs one web transfer and turns what the connection reports into the state that scripts poll.
// The connection calls a delegate, which forwards to iPhoneWWW; the handlers record length,
// progress and errors and pass newly arrived bytes to FeedWebStream. That method waits until the
// buffered bytes hold a complete header, then creates a WebStream and copies the bytes into it.
// From then on the done state follows the stream rather than the transfer. GetDownloadAssetBundle
// sits at the end of this path: it waits for the decoding and then asks for the bundle.
WWWTimeSource gTimeSource = nullptr;

double Now() { return gTimeSource != nullptr ? gTimeSource() : GetTimeSinceStartup(); }

const char kVersionHeader[] = "X-Norva-Version";
const char kVersionValue[] = "4.6.3f1";
}

void SetWWWTimeSource(WWWTimeSource source) { gTimeSource = source; }

WWW::WWW(bool cacheFlag, int cacheVersion, uint32_t expectedCRC)
    : m_CacheFlag(cacheFlag)
    , m_CacheVersion(cacheVersion)
    , m_ExpectedCRC(expectedCRC)
{
}

WWW::~WWW()
{
    // The derived destructor has already closed the connection; the stream holds its own copies of
    // the bytes, so it does not need the connection's buffer.
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

WWWHeaders MakeWWWRequestHeaders(const char* url, const WWWHeaders& headers)
{
    WWWHeaders copy = headers;
    // Four characters are compared, so "https" addresses match too. The assignment replaces a
    // value the caller set under the same key.
    if (url != nullptr && std::strncmp(url, "http", 4) == 0)
        copy[kVersionHeader] = kVersionValue;
    return copy;
}

WWW* WWW::Create(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool, bool cacheFlag,
                 int cacheVersion, uint32_t expectedCRC)
{
    return new iPhoneWWW(url != nullptr ? url : "", postData, postLength, MakeWWWRequestHeaders(url, headers), cacheFlag,
                         cacheVersion, expectedCRC);
}

void WWW::Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

bool WWW::IsDone()
{
    if (m_WebStream != nullptr)
        return m_WebStream->IsFinished();
    return IsTransferDone();
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_WebStream != nullptr && m_WebStream->HasError())
    {
        // GetErrorMessage returns a temporary; storing the text in m_Error keeps the returned
        // pointer valid after this call.
        m_Error = m_WebStream->GetErrorMessage() + " URL: " + RemoveURLUserInfo(GetUrl());
        return m_Error.c_str();
    }
    return nullptr;
}

// The flag answers until a stream exists; afterwards the stream does, since it gives up its cache
// address when it falls back to memory.
bool WWW::WritesToCache() const { return m_WebStream != nullptr ? m_WebStream->HasCacheAddress() : m_CacheFlag; }

void WWW::SetThreadPriority(ThreadPriority priority)
{
    // Remembered because the stream may not exist yet; FeedWebStream applies it on creation.
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr)
        m_WebStream->SetDecoderPriority(priority);
}

class iPhoneWWW::Delegate final : public WebConnectionDelegate
{
public:
    explicit Delegate(iPhoneWWW& owner)
        : m_Owner(owner)
    {
    }
    void OnHttpError(int status, const char* reason) override { m_Owner.OnHttpError(status, reason); }
    void OnResponse(int status, uint32_t expectedLength, const char* headers) override
    {
        m_Owner.OnResponse(status, expectedLength, headers);
    }
    void OnData(uint32_t received, uint32_t expected) override { m_Owner.OnData(received, expected); }
    void OnFailure(const char* description) override { m_Owner.OnFailure(description); }
    void OnFinished() override { m_Owner.OnFinished(); }
    void OnUploadProgress(uint64_t written, uint64_t expected) override { m_Owner.OnUploadProgress(written, expected); }

private:
    iPhoneWWW& m_Owner;
};

iPhoneWWW::iPhoneWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cacheFlag,
                     int cacheVersion, uint32_t expectedCRC)
    : WWW(cacheFlag, cacheVersion, expectedCRC)
    , m_Delegate(new Delegate(*this))
    , m_URL(url)
{
    m_StartTime = Now();
    WebHeaderList list(headers.begin(), headers.end());
    // A length of -1 must not reach the size_t conversion, where it would become a huge size.
    const bool post = postData != nullptr && postLength > 0;
    m_Connection = WebConnection::Start(m_URL, list, post ? postData : nullptr, post ? size_t(postLength) : 0, m_Delegate);
}

iPhoneWWW::~iPhoneWWW()
{
    // The connection goes first because it was given the delegate's pointer.
    if (m_Connection != nullptr)
        m_Connection->Destroy();
    delete m_Delegate;
}

const uint8_t* iPhoneWWW::GetData() { return m_Connection != nullptr ? m_Connection->GetData() : nullptr; }

size_t iPhoneWWW::GetSize() { return m_Connection != nullptr ? m_Connection->GetLength() : 0; }

const char* iPhoneWWW::GetUrl() { return m_Connection != nullptr ? m_Connection->GetURL().c_str() : m_URL.c_str(); }

void iPhoneWWW::Cancel()
{
    // Only requests the abort and leaves m_Done alone; WaitUntilLoaded therefore tests the request
    // as well.
    if (!m_Done && m_Connection != nullptr)
        m_Connection->RequestAbort();
}

float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    if (m_ExpectedLength == 0)
        return 0.0f;
    return float(static_cast<int32_t>(GetSize())) / float(m_ExpectedLength);
}

uint32_t iPhoneWWW::GetExpectedLength()
{
    if (m_ExpectedLength != 0)
        return m_ExpectedLength;
    // The response gave no length, so the size written in the bundle's header is used once the
    // decoder has parsed it.
    if (m_WebStream != nullptr && m_WebStream->IsHeaderParsed())
        return m_WebStream->GetHeader().completeFileSize;
    return 0;
}

void iPhoneWWW::WaitUntilLoaded()
{
    // The connection's callbacks come from the pump: run it until the transfer ends.
    while (!m_Done && m_Connection != nullptr && !m_Connection->IsAbortRequested())
        PumpWebConnections(50);
    if (m_WebStream != nullptr)
        m_WebStream->WaitAndUpdateProgress();
}

void iPhoneWWW::OnHttpError(int status, const char* reason)
{
    m_Done = true;
    m_TransportError = std::to_string(status) + ": " + (reason != nullptr ? reason : "");
}

void iPhoneWWW::OnResponse(int, uint32_t expectedLength, const char* headers)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    if (headers != nullptr)
        m_ResponseHeaders = headers;
}

void iPhoneWWW::OnData(uint32_t received, uint32_t expected)
{
    // At least 0.1 s counts as elapsed, so early callbacks give no extreme rate. With 300000 of
    // 900000 bytes after 2 s, the rate is 150000 and 4 s remain. An expected length of 0 makes the
    // unsigned difference wrap; for ordinary sizes the signed cast turns it negative and the clamp
    // makes it 0.
    const double elapsed = std::max(Now() - m_StartTime, 0.1);
    const double rate = double(static_cast<int32_t>(received)) / elapsed;
    const double left = std::max(double(static_cast<int32_t>(expected - received)), 0.0);
    m_EstimatedTimeLeft = rate > 0.0 ? left / rate : 0.0;
    FeedWebStream(false);
}

void iPhoneWWW::OnFailure(const char* description)
{
    m_Done = true;
    m_TransportError = description != nullptr ? description : "";
    // The closing call is needed after a failure too, or the decoder would go on waiting for more
    // data.
    FeedWebStream(true);
}

void iPhoneWWW::OnFinished()
{
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnUploadProgress(uint64_t written, uint64_t expected)
{
    m_UploadProgress = expected != 0 ? double(float(written) / float(expected)) : 0.0;
}

void iPhoneWWW::FeedWebStream(bool isDone)
{
    // Tried again on each call while the header is incomplete. The buffer still starts at byte 0,
    // so parsing restarts from the beginning.
    if (!m_StreamDecided)
    {
        LockPartialData();
        WebStreamHeader header;
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        const WebStreamHeaderResult result =
            data != nullptr ? ParseWebStreamHeader(header, data, data + size) : kWebStreamHeaderIncomplete;
        UnlockPartialData();
        std::string refusal;
        // Not a web file: the decision is final and no stream is made, while the transfer itself
        // goes on.
        if (result == kWebStreamHeaderInvalid)
            m_StreamDecided = true;
        else if (result == kWebStreamHeaderParsed && !CheckWebStreamHeaderSizes(header, refusal))
        {
            // Refused before its first block is complete, which may never happen.
            m_StreamDecided = true;
            m_Done = true;
            m_TransportError = refusal;
            if (m_Connection != nullptr)
                m_Connection->RequestAbort();
        }
        else if (result == kWebStreamHeaderParsed)
        {
            m_WebStream = new WebStream(m_CacheFlag ? GetUrl() : nullptr, m_CacheFlag ? m_CacheVersion : 0, m_ExpectedCRC);
            m_WebStream->SetDecoderPriority(m_ThreadPriority);
            m_WebStream->Retain();
            m_StreamDecided = true;
        }
    }
    if (m_WebStream != nullptr)
    {
        LockPartialData();
        const size_t size = GetPartialSize();
        // m_BytesFed is how much of the growing buffer the stream has had: at 5000 fed and 8000
        // held, the 3000 bytes from offset 5000 go in. Without new bytes the call still carries
        // isDone.
        if (size > m_BytesFed)
            m_WebStream->FeedData(GetPartialData() + m_BytesFed, size - m_BytesFed, isDone);
        else
            m_WebStream->FeedData(nullptr, 0, isDone);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

AssetBundle* GetDownloadAssetBundle(WWW& download, std::string* reason)
{
    if (!download.CanReadData())
        return nullptr;
    download.WaitUntilLoaded();
    // A cached download picks its source itself and hands out its own bundle.
    if (download.GetKind() == WWW::kCached)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    if (const char* error = download.GetError())
    {
        LogError(FormatString("You are trying to load data from a www stream which had the following error when downloading.\n%s",
                              error),
                 __LINE__);
        return nullptr;
    }
    return ExtractAssetBundle(download.GetWebStream(), RemoveURLUserInfo(download.GetUrl()).c_str(), true, reason);
}
