// The cached download's state machine: cache load, download into the cache, load from
// the cache; failures fall back to downloading into memory.
#include "Runtime/Loading/WWWCached.h"

#include "Platform/Web/WebConnection.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// Obtains one version of a bundle through a small state machine that advances only when polled.
// IsTransferDone makes at most one transition per call and returns false after it, so the caller
// has to ask again. Between calls either m_CacheLoad or m_Download is set, never both, and neither
// after most errors. The usual path is a cache load, a download into the cache and a second cache
// load; where the cache does not deliver, the bundle is downloaded again and kept in memory.
const char kDataError[] = "WWWCached data can only be accessed using the assetBundle property!";
}

// The base gets false for its cache flag because this object writes nothing itself. Its own
// m_WebStream stays null, so WWW::IsDone lands in IsTransferDone.
WWWCached::WWWCached(const char* url, int version, uint32_t crc)
    : WWW(false, version, crc)
    , m_URL(url != nullptr ? url : "")
{
    if (GetCachingManager().GetEnabled())
        m_CacheLoad = AsyncCachedNorvaWebStream::Create(m_URL, version, crc);
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->Release();
    if (m_Download != nullptr)
        m_Download->Release();
}

const uint8_t* WWWCached::GetData()
{
    LogError(kDataError, __LINE__);
    return nullptr;
}
const uint8_t* WWWCached::GetPartialData() { return GetData(); }
size_t WWWCached::GetSize()
{
    LogError(kDataError, __LINE__);
    return 0;
}
size_t WWWCached::GetPartialSize() { return GetSize(); }

bool WWWCached::LoadedFromCacheWithBundle() const
{
    // During the second load the bytes have been downloaded already, so progress reads 1 and the
    // time left 0.
    return m_LoadingFromCache ||
           (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetAssetBundleInstanceID() != 0);
}

double WWWCached::GetEstimatedTimeLeft()
{
    if (LoadedFromCacheWithBundle())
        return 0.0;
    return m_Download != nullptr ? m_Download->GetEstimatedTimeLeft() : 0.0;
}

float WWWCached::GetProgress()
{
    if (LoadedFromCacheWithBundle())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

const char* WWWCached::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    return m_Download != nullptr ? m_Download->GetError() : nullptr;
}

bool WWWCached::CanReadData()
{
    if (const char* error = GetError())
    {
        LogError(FormatString("You are trying to load data from a www stream which had the following error when downloading.\n%s",
                              error),
                 __LINE__);
        return false;
    }
    return m_Download != nullptr ? m_Download->CanReadData() : true;
}

void WWWCached::WaitUntilLoaded()
{
    // Each IsDone call also advances the state machine, so this loop drives the transitions. The
    // pointers are tested anew on each turn, because a transition swaps them.
    while (!WWW::IsDone())
    {
        if (m_Download != nullptr)
            m_Download->WaitUntilLoaded();
        // The caller's thread is held here, so the preload queue has to be run from this loop.
        if (m_CacheLoad != nullptr)
            GetPreloadManager().UpdatePreloading();
        if (!WWW::IsDone())
            SleepSeconds(0.05);
    }
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

void WWWCached::StartDownload(bool cacheFlag)
{
    if (m_Download != nullptr)
        m_Download->Release();
    PrintConsole("starting www download: %s\n", RemoveURLUserInfo(m_URL).c_str());
    m_Download = WWW::Create(m_URL.c_str(), nullptr, 0, WWWHeaders(), true, cacheFlag, m_CacheVersion, m_ExpectedCRC);
    m_Download->SetThreadPriority(m_ThreadPriority);
}

bool WWWCached::IsTransferDone()
{
    if (m_Done)
        return true;
    if (m_Download == nullptr)
    {
        if (m_CacheLoad == nullptr || !m_CacheLoad->IsDone())
            return false;
        if (m_CacheLoad->GetAssetBundleInstanceID() != 0)
        {
            Object* object = FindObjectByInstanceID(m_CacheLoad->GetAssetBundleInstanceID());
            // Still done, although the bundle is gone: GetAssetBundle looks the object up again
            // and returns null.
            if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), kClassAssetBundle))
                return true;
            std::string error;
            if (!CheckAssetBundleCompatibility(*static_cast<AssetBundle*>(object), RemoveURLUserInfo(m_URL), error))
            {
                m_Error = error;
                m_Done = true;
                return false;
            }
            return true;
        }
        // A name clash is final. Otherwise the first failed load leads to a download, into the
        // cache if that is ready; a failure after m_LoadingFromCache was set downloads into
        // memory, so cache and download cannot alternate forever.
        if (m_CacheLoad->HasNameClash())
        {
            m_Error = m_CacheLoad->GetError();
            m_Done = true;
        }
        else if (m_LoadingFromCache)
            StartDownload(false);
        else
            StartDownload(GetCachingManager().GetCurrentCache().IsReady());
        // Released only now because the error text above is read from it.
        m_CacheLoad->Release();
        m_CacheLoad = nullptr;
        return false;
    }
    if (!m_Download->IsDone())
        return false;
    const char* error = m_Download->GetError();
    if (m_Download->WritesToCache())
    {
        if (error == nullptr)
        {
            // Not reset later, so a bundle the cache does not yield after this is downloaded once
            // more into memory. A decoding error lands there too, as the transport error tested
            // here does not include it.
            m_LoadingFromCache = true;
            PrintConsole("loading from cache: %s\n", RemoveURLUserInfo(m_URL).c_str());
            m_CacheLoad = AsyncCachedNorvaWebStream::Create(m_URL, m_CacheVersion, m_ExpectedCRC);
            m_Download->Release();
            m_Download = nullptr;
            return false;
        }
        WebStream* stream = m_Download->GetWebStream();
        // Transfer and stream both failed: one more attempt is made without the cache. A transport
        // error alone falls through and ends the request.
        if (stream != nullptr && stream->HasError())
        {
            StartDownload(false);
            return false;
        }
    }
    else if (error == nullptr)
    {
        // Decoded into memory and refused there (the same bundle the cache refused, or one
        // that cannot be cached): the download ends with the stream's reason.
        WebStream* stream = m_Download->GetWebStream();
        if (stream == nullptr || !stream->HasError())
            return true;
        m_Error = stream->GetErrorMessage() + " URL: " + RemoveURLUserInfo(m_URL);
        m_Done = true;
        m_Download->Release();
        m_Download = nullptr;
        return false;
    }
    // Copied before the release, since error points into the download.
    m_Error = error != nullptr ? error : "";
    m_Done = true;
    m_Download->Release();
    m_Download = nullptr;
    return false;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    WaitUntilLoaded();
    if (m_Download != nullptr && !m_Download->WritesToCache())
    {
        std::string reason;
        AssetBundle* bundle = GetDownloadAssetBundle(*m_Download, &reason);
        if (bundle == nullptr && m_Error.empty() && !reason.empty())
            m_Error = reason + " URL: " + RemoveURLUserInfo(m_URL);
        return bundle;
    }
    if (m_CacheLoad != nullptr)
    {
        // From here the caller has the bundle, so Cancel must not unload it.
        m_BundleTaken = true;
        Object* object = FindObjectByInstanceID(m_CacheLoad->GetAssetBundleInstanceID());
        return object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassAssetBundle)
                   ? static_cast<AssetBundle*>(object)
                   : nullptr;
    }
    return nullptr;
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheLoad != nullptr && !m_BundleTaken)
    {
        // The load is run to its end first, because its bundle can only be found and unloaded once
        // it exists.
        while (!m_CacheLoad->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            if (!m_CacheLoad->IsDone())
                SleepSeconds(0.05);
        }
        Object* object = FindObjectByInstanceID(m_CacheLoad->GetAssetBundleInstanceID());
        if (object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassAssetBundle))
            UnloadAssetBundle(*static_cast<AssetBundle*>(object), true);
    }
    m_Done = true;
}
