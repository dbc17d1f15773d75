// The web download behind a script's WWW: the request with the engine's version
// header, progress, errors and data as the connection reports them, and the web
// stream that decodes an asset-bundle payload while it arrives.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/CoroutineWaits.h"

class WebStream;
class WebConnection;

typedef std::map<std::string, std::string> WWWHeaders;

class WWW : public WaitableDownload
{
public:
    enum Kind
    {
        kDownload = 1,
        kCached = 2,
    };

    // An iPhoneWWW (reference count 1). Addresses starting with "http" carry the
    // "X-Norva-Version" header. postLength -1: no body.
    static WWW* Create(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool unused,
                       bool cacheFlag, int cacheVersion, uint32_t expectedCRC);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain() override;
    void Release() override;
    // What scripts see as done: the web stream's finished state when there is one.
    bool IsDone() override;

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetEstimatedTimeLeft() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null when there is none.
    virtual const char* GetError();
    void SetError(const std::string& error) { m_Error = error; }
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders() { return m_EmptyHeaders; }
    virtual bool CanReadData() = 0;
    virtual void WaitUntilLoaded() = 0;
    int GetAccessPolicy() const { return 1; }
    virtual Kind GetKind() const = 0;
    WebStream* GetWebStream() const { return m_WebStream; }
    bool WritesToCache() const;
    virtual void SetThreadPriority(ThreadPriority priority);
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }
    virtual bool IsTransferDone() = 0;
    int GetReferenceCount() const { return m_RefCount.load(); }

protected:
    WWW(bool cacheFlag, int cacheVersion, uint32_t expectedCRC);
    ~WWW() override;

    WebStream* m_WebStream = nullptr;
    bool m_StreamDecided = false;
    size_t m_BytesFed = 0;
    std::string m_Error;
    bool m_CacheFlag;
    int m_CacheVersion;
    uint32_t m_ExpectedCRC;
    ThreadPriority m_ThreadPriority = kNormalPriority;
    std::string m_EmptyHeaders;

private:
    std::atomic<int> m_RefCount{1};
};

// A download over the application layer's URL connection.
class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cacheFlag,
              int cacheVersion, uint32_t expectedCRC);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override;
    size_t GetPartialSize() override { return GetSize(); }
    double GetEstimatedTimeLeft() override { return m_Done ? 0.0 : m_EstimatedTimeLeft; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return m_ResponseReceived ? 1.0f : static_cast<float>(m_UploadProgress); }
    const char* GetError() override { return m_TransportError.empty() ? nullptr : m_TransportError.c_str(); }
    const char* GetUrl() override;
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    bool CanReadData() override { return m_Done; }
    void WaitUntilLoaded() override;
    Kind GetKind() const override { return kDownload; }
    bool IsTransferDone() override { return m_Done; }
    uint32_t GetExpectedLength();

    // Connection callbacks (main thread).
    void OnHttpError(int status, const char* reason);
    void OnResponse(int status, uint32_t expectedLength, const char* headers);
    void OnData(uint32_t received, uint32_t expected);
    void OnFailure(const char* description);
    void OnFinished();
    void OnUploadProgress(uint64_t written, uint64_t expected);

    void FeedWebStream(bool isDone);

protected:
    ~iPhoneWWW() override;

private:
    class Delegate;
    Delegate* m_Delegate;
    WebConnection* m_Connection = nullptr;
    std::string m_URL;
    std::string m_ResponseHeaders;
    std::string m_TransportError;
    double m_StartTime = 0.0;
    double m_EstimatedTimeLeft = 0.0;
    double m_UploadProgress = 0.0;
    uint32_t m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
};

class AssetBundle;
// The asset bundle of a finished download (Kind 1: from its web stream; a cached
// download's from the cache); null while it is not done, and for a download that
// failed, since its data may be incomplete.
AssetBundle* GetDownloadAssetBundle(WWW& download, std::string* reason = nullptr);

// The headers a request to url carries: the caller's, and "X-Norva-Version" for
// addresses that begin with "http".
WWWHeaders MakeWWWRequestHeaders(const char* url, const WWWHeaders& headers);

// Seconds since start-up for the download estimates; tests may replace it.
typedef double (*WWWTimeSource)();
void SetWWWTimeSource(WWWTimeSource source);
