// A download with a version: the bundle comes from the disk cache when that version is
// cached, else it is downloaded into the cache and then loaded from there. Its data is
// reached through its asset bundle only.
#pragma once

#include "Runtime/Loading/WWW.h"

class AssetBundle;
class AsyncCachedNorvaWebStream;

class WWWCached : public WWW
{
public:
    WWWCached(const char* url, int version, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetEstimatedTimeLeft() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    const char* GetError() override;
    const char* GetUrl() override { return m_URL.c_str(); }
    bool CanReadData() override;
    void WaitUntilLoaded() override;
    Kind GetKind() const override { return kCached; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsTransferDone() override;

    void StartDownload(bool cacheFlag);
    AssetBundle* GetAssetBundle();

protected:
    ~WWWCached() override;

private:
    bool LoadedFromCacheWithBundle() const;

    std::string m_URL;
    bool m_LoadingFromCache = false;
    bool m_Done = false;
    WWW* m_Download = nullptr;
    AsyncCachedNorvaWebStream* m_CacheLoad = nullptr;
    bool m_BundleTaken = false;
};
