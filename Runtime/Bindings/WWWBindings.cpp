// Internal calls of the managed WWW (downloads) and Caching (the bundle disk cache).
#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/ImageConversion.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Loading/WWW.h"
#include "Runtime/Loading/WWWCached.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Bridges the managed download and cache classes to the native ones. A managed download keeps a
// pointer to a native WWW in its m_Ptr field: InitWWW or the cached constructor fills it, the
// other instance calls read it, and DestroyWWW clears it and gives the reference back. Calls that
// hand out bytes, textures or audio first ask RefusesData, which turns cached downloads away;
// several then ask CanReadData. The cache calls keep no state here and pass on to the current
// cache, the caching manager or free functions. The table at the end ties these functions to their
// managed names.
const char kCachedDataError[] = "WWWCached data can only be accessed using the assetBundle property!";

// The managed WWW's native-pointer field.
WWW*& DownloadField(ScriptingObjectPtr self)
{
    // The field is looked up by name on the first call and its offset kept in a static, so later
    // calls skip the lookup.
    static const int offset =
        GetScriptingFieldOffset(GetScriptingClassField(GetScriptingManager().GetCommonClasses().www, "m_Ptr"));
    return *reinterpret_cast<WWW**>(reinterpret_cast<char*>(self) + offset);
}

// Gate for the instance calls: a null object and a null m_Ptr raise the same managed exception.
// The second case is what a call meets after WWW_DestroyWWW, so callers use the returned reference
// without a test of their own.
WWW& DownloadOrRaise(ScriptingObjectPtr self)
{
    if (self == nullptr || DownloadField(self) == nullptr)
        RaiseNullException("WWW class has already been disposed.");
    return *DownloadField(self);
}

// Data of a cached download is reached through its bundle only.
bool RefusesData(WWW& download)
{
    if (download.GetKind() != WWW::kCached)
        return false;
    LogError(kCachedDataError, __LINE__);
    return true;
}

std::string StringOf(ScriptingObjectPtr text)
{
    return text != nullptr ? ICallString{reinterpret_cast<ScriptingStringPtr>(text)}.ToUTF8() : std::string();
}

void WWW_InitWWW(ScriptingObjectPtr self, ICallString url, ScriptingArrayPtr postData, ScriptingArrayPtr headers)
{
    WWWHeaders map;
    const int count = GetScriptingArrayLengthOrZero(headers);
    // headers holds names and values in turn. Testing i + 1 keeps the value index inside the array
    // and drops a name without a value: with 5 elements the pairs 0-1 and 2-3 are read and element
    // 4 is ignored. A null array has count 0 and gives an empty map.
    for (int i = 0; i + 1 < count; i += 2)
        map[StringOf(GetScriptingArrayElementObject(headers, i))] = StringOf(GetScriptingArrayElementObject(headers, i + 1));
    const uint8_t* body = nullptr;
    // Null with -1 stands for no post data, the same pair WWW_GetURL passes. An empty postData
    // array differs from it: length becomes 0 and body must not stay null.
    int length = -1;
    if (postData != nullptr)
    {
        length = GetScriptingArrayLength(postData);
        body = length > 0 ? static_cast<const uint8_t*>(GetScriptingArrayElementAddressSized(postData, 0, 1)) : nullptr;
        if (body == nullptr)
        {
            // An empty array has no first element to point at, so body gets the address of a
            // static byte. With length 0 the byte is just a non-null marker; it is static because
            // the pointer must outlive this block.
            static const uint8_t kNothing = 0;
            body = &kNothing;
        }
    }
    const std::string address = url.ToUTF8();
    DownloadField(self) = WWW::Create(address.c_str(), body, length, map, true, false, 0, 0);
}

void WWW_CtorCached(ScriptingObjectPtr self, ICallString url, int version, uint32_t crc)
{
    const std::string address = url.ToUTF8();
    DownloadField(self) = new WWWCached(address.c_str(), version, crc);
}

void WWW_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    if (self == nullptr)
        return;
    WWW* download = DownloadField(self);
    // The field is cleared before the reference is dropped, so the managed object does not keep a
    // pointer to a download that Release may destroy. A second call finds null and returns.
    DownloadField(self) = nullptr;
    if (download == nullptr)
        return;
    // Cancel comes before Release because the pointer may not be used once the reference is gone.
    // Without cancel, another holder such as an audio clip's adapter can keep the download alive.
    if (cancel)
        download->Cancel();
    download->Release();
}

bool WWW_EnforceWebSecurityRestrictions() { return false; }

ScriptingStringPtr WWW_Get_Custom_PropResponseHeadersString(ScriptingObjectPtr self)
{
    return CreateScriptingString(DownloadOrRaise(self).GetResponseHeaders().c_str());
}

// Three results are possible: null plus a logged error for a cached download, an empty array while
// the data cannot be read, and otherwise a managed copy. Because it is a copy, a script that
// changes the array does not touch the native buffer.
ScriptingArrayPtr WWW_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    WWW& download = DownloadOrRaise(self);
    if (RefusesData(download))
        return nullptr;
    ScriptingClassPtr byteClass = GetScriptingManager().GetCommonClasses().byte;
    if (!download.CanReadData())
        return CreateScriptingArray(byteClass, 1, 0);
    const uint8_t* data = download.GetData();
    const int size = data != nullptr ? static_cast<int>(download.GetSize()) : 0;
    ScriptingArrayPtr array = CreateScriptingArray(byteClass, 1, size);
    if (size > 0)
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, 1), data, size_t(size));
    return array;
}

// Gives 0 until the data can be read, while WWW_Get_Custom_PropBytesDownloaded returns the same
// GetSize without that test. A cached download is not refused here and nothing is logged.
int WWW_Get_Custom_PropSize(ScriptingObjectPtr self)
{
    WWW& download = DownloadOrRaise(self);
    return download.CanReadData() ? static_cast<int>(download.GetSize()) : 0;
}

ScriptingStringPtr WWW_Get_Custom_PropError(ScriptingObjectPtr self)
{
    const char* error = DownloadOrRaise(self).GetError();
    return error != nullptr ? CreateScriptingString(error) : nullptr;
}

// A download that cannot hand its bytes to scripts still gives a texture: the
// loader's placeholder image.
void LoadDownloadIntoTexture(WWW& download, Texture2D& texture, bool compress, bool markNonReadable)
{
    // Null data goes in with size 0, the same request WWW_GetTexture makes for an unreadable
    // download. The pointer belongs to the download, so the caller's reference must last through
    // the load.
    const uint8_t* data = download.GetData();
    LoadImageBytesIntoTexture(texture, data, data != nullptr ? download.GetSize() : 0, compress, markNonReadable ? 1 : 0);
    // Every download of this platform may be read back; others would lose screen reads.
    if (download.GetAccessPolicy() != 1)
        texture.SetIsReadable(false);
}

ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, bool markNonReadable)
{
    WWW& download = DownloadOrRaise(self);
    if (RefusesData(download))
        return nullptr;
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    // The unreadable case bypasses LoadDownloadIntoTexture, so the access policy is not applied
    // and markNonReadable is ignored.
    if (download.CanReadData())
        LoadDownloadIntoTexture(download, *texture, false, markNonReadable);
    else
        LoadImageBytesIntoTexture(*texture, nullptr, 0, false, 0);
    return ObjectToScriptingObject(texture);
}

// Unlike WWW_GetTexture, which makes a new texture, this leaves the target as it was when the
// download is refused or not readable; the target is not even resolved then.
void WWW_LoadImageIntoTexture(ScriptingObjectPtr self, ScriptingObjectPtr target)
{
    WWW& download = DownloadOrRaise(self);
    if (RefusesData(download) || !download.CanReadData())
        return;
    Texture2D& texture = *ScriptingObjectToObjectOrRaise<Texture2D>(target);
    // The format is read before the load, because the load may replace it. A DXT1, DXT3 or DXT5
    // target asks for compression again; other formats are loaded without it.
    const int format = texture.GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    LoadDownloadIntoTexture(download, texture, compress, false);
}

// What an audio clip needs of a download, over one reference to it; the clip
// holds the adapter (and so the download) while it reads.
class WWWAudioDownload final : public AudioDownload
{
public:
    // Takes its own reference on the download, matched by the Release in the destructor, so the
    // managed WWW can be destroyed while a clip still reads.
    explicit WWWAudioDownload(WWW& download)
        : m_Download(download)
    {
        m_Download.Retain();
    }
    std::string GetUrl() const override { return m_Download.GetUrl(); }
    bool IsDone() const override { return m_Download.IsDone(); }
    float GetProgress() const override { return m_Download.GetProgress(); }
    void LockPartialData() override { m_Download.LockPartialData(); }
    void UnlockPartialData() override { m_Download.UnlockPartialData(); }
    const uint8_t* GetPartialData() const override { return m_Download.GetPartialData(); }
    size_t GetPartialSize() const override { return m_Download.GetPartialSize(); }
    // The count starts at 1 for the creator and the object deletes itself at 0. The destructor is
    // private, so outside code has to end it through Release.
    void Retain() override { ++m_References; }
    void Release() override
    {
        if (--m_References == 0)
            delete this;
    }
    void SetAudioClip(AudioClip*) override {}

private:
    ~WWWAudioDownload() override { m_Download.Release(); }

    WWW& m_Download;
    std::atomic<int> m_References{1};
};

// make receives the adapter and may retain it. The creator's reference is dropped afterwards,
// whether or not a clip came back: if the adapter was retained the count goes from 2 to 1 and it
// lives on, otherwise from 1 to 0 and its reference on the download goes too.
template<class Make>
ScriptingObjectPtr ClipFromDownload(WWW& download, Make make)
{
    WWWAudioDownload* adapter = new WWWAudioDownload(download);
    AudioClip* clip = make(*adapter);
    adapter->Release();
    return clip != nullptr ? ObjectToScriptingObject(clip) : nullptr;
}

// Without an audio module the result is null, even for a disposed object, since that test comes
// first. CanReadData is not asked, so a clip can be requested while the download is still running,
// whereas the oggVorbis property needs readable data.
ScriptingObjectPtr WWW_GetAudioClipInternal(ScriptingObjectPtr self, bool threeD, bool stream, bool compressed, int audioType)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    WWW& download = DownloadOrRaise(self);
    if (RefusesData(download))
        return nullptr;
    return ClipFromDownload(download, [&](AudioDownload& adapter) {
        return audio->CreateAudioClipFromWWW(adapter, threeD, stream, compressed, audioType);
    });
}

ScriptingObjectPtr WWW_Get_Custom_PropOggVorbis(ScriptingObjectPtr self)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    WWW& download = DownloadOrRaise(self);
    if (RefusesData(download) || !download.CanReadData())
        return nullptr;
    return ClipFromDownload(download, [&](AudioDownload& adapter) { return audio->CreateAudioClipOGGFromWWW(adapter); });
}

bool WWW_Get_Custom_PropIsDone(ScriptingObjectPtr self) { return DownloadOrRaise(self).IsDone(); }

ScriptingStringPtr WWW_GetURL(ICallString url)
{
    const std::string address = url.ToUTF8();
    WWW* download = WWW::Create(address.c_str(), nullptr, -1, WWWHeaders(), true, false, 0, 0);
    std::string text;
    // The bytes are copied before Release because the data belongs to the download, which no
    // managed object points to. If it cannot be read right after Create, text stays empty and the
    // caller gets an empty string.
    if (download->CanReadData() && download->GetData() != nullptr)
        text.assign(reinterpret_cast<const char*>(download->GetData()), download->GetSize());
    download->Release();
    return CreateScriptingString(text.c_str());
}

float WWW_Get_Custom_PropProgress(ScriptingObjectPtr self) { return DownloadOrRaise(self).GetProgress(); }
float WWW_Get_Custom_PropUploadProgress(ScriptingObjectPtr self) { return DownloadOrRaise(self).GetUploadProgress(); }
int WWW_Get_Custom_PropBytesDownloaded(ScriptingObjectPtr self) { return static_cast<int>(DownloadOrRaise(self).GetSize()); }

void WWW_LoadNorvaWeb(ScriptingObjectPtr self)
{
    WWW& download = DownloadOrRaise(self);
    // Nothing is loaded: a readable download produces a log line and others produce none. The URL
    // passes through RemoveURLUserInfo so that a name or password in it stays out of the log.
    if (download.CanReadData())
        LogInfoString(FormatString("Requested loading norva web file %s. This will only be loaded in the web player.",
                                   RemoveURLUserInfo(download.GetUrl()).c_str()));
}

ScriptingStringPtr WWW_Get_Custom_PropUrl(ScriptingObjectPtr self)
{
    return CreateScriptingString(DownloadOrRaise(self).GetUrl());
}

ScriptingObjectPtr WWW_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    // This is the route open to cached downloads, so RefusesData is not asked.
    return ObjectToScriptingObject(GetDownloadAssetBundle(DownloadOrRaise(self)));
}

int WWW_Get_Custom_PropThreadPriority(ScriptingObjectPtr self) { return DownloadOrRaise(self).GetThreadPriority(); }

void WWW_Set_Custom_PropThreadPriority(ScriptingObjectPtr self, int priority)
{
    DownloadOrRaise(self).SetThreadPriority(static_cast<ThreadPriority>(priority));
}

Cache& CurrentCache() { return GetCachingManager().GetCurrentCache(); }

bool Caching_CleanCache() { return CurrentCache().Clean(); }
bool Caching_CleanNamedCache(ICallString name) { return CleanNamedCache(name.ToUTF8()); }
bool Caching_DeleteFromCache(ICallString) { return false; }
int Caching_GetVersionFromCache(ICallString) { return -1; }
bool Caching_IsVersionCached(ICallString url, int version) { return IsVersionCached(url.ToUTF8(), version); }
bool Caching_MarkAsUsed(ICallString url, int version) { return MarkAsUsed(url.ToUTF8(), version); }

ScriptingArrayPtr Caching_Get_Custom_PropIndex()
{
    // Written straight into the array's element memory, so the order and sizes of these fields
    // must match the managed cacheIndex type. A field added on one side alone would shift what
    // scripts read.
    struct CacheIndexValue
    {
        ScriptingStringPtr name;
        int32_t bytesUsed;
        int32_t expires;
    };
    std::vector<Cache*>& caches = GetCacheList();
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().cacheIndex;
    ScriptingArrayPtr array = CreateScriptingArray(klass, sizeof(CacheIndexValue), static_cast<int>(caches.size()));
    for (size_t i = 0; i < caches.size(); ++i)
    {
        CacheIndexValue* value =
            static_cast<CacheIndexValue*>(GetScriptingArrayElementAddressSized(array, int(i), sizeof(CacheIndexValue)));
        value->name = CreateScriptingString(caches[i]->GetName().c_str());
        value->bytesUsed = static_cast<int32_t>(caches[i]->GetBytesUsed());
        value->expires = caches[i]->GetExpirationTime();
    }
    return array;
}

int64_t Caching_Get_Custom_PropSpaceFree() { return CurrentCache().GetSpaceFree(); }
int64_t Caching_Get_Custom_PropSpaceOccupied() { return CurrentCache().GetBytesUsed(); }
int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace() { return CurrentCache().GetMaximumDiskSpace(); }
void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t value) { CurrentCache().SetMaximumDiskSpace(value); }
int Caching_Get_Custom_PropExpirationDelay() { return CurrentCache().GetExpirationDelay(); }
void Caching_Set_Custom_PropExpirationDelay(int value) { CurrentCache().SetExpirationDelay(value); }
bool Caching_Get_Custom_PropEnabled() { return GetCachingManager().GetEnabled(); }
void Caching_Set_Custom_PropEnabled(bool value) { GetCachingManager().SetEnabled(value); }
bool Caching_Get_Custom_PropReady() { return CurrentCache().IsReady(); }
void Caching_SetNoBackupFlag(ICallString url, int version) { SetEntryNoBackupFlag(url.ToUTF8(), version); }
void Caching_ResetNoBackupFlag(ICallString url, int version) { ResetEntryNoBackupFlag(url.ToUTF8(), version); }

// The strings must match the managed class and method names for the bindings to be found. Two
// names can share a function: get_spaceAvailable answers as get_spaceFree, and get_spaceUsed as
// get_spaceOccupied. The .ctor entry leads to WWW_CtorCached, while InitWWW starts the other
// downloads.
const InternalCallEntry kWWWInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.WWW::DestroyWWW", WWW_DestroyWWW),
    NORVA_BINDING("NorvaEngine.WWW::InitWWW", WWW_InitWWW),
    NORVA_BINDING("NorvaEngine.WWW::enforceWebSecurityRestrictions", WWW_EnforceWebSecurityRestrictions),
    NORVA_BINDING("NorvaEngine.WWW::get_responseHeadersString", WWW_Get_Custom_PropResponseHeadersString),
    NORVA_BINDING("NorvaEngine.WWW::get_bytes", WWW_Get_Custom_PropBytes),
    NORVA_BINDING("NorvaEngine.WWW::get_size", WWW_Get_Custom_PropSize),
    NORVA_BINDING("NorvaEngine.WWW::get_error", WWW_Get_Custom_PropError),
    NORVA_BINDING("NorvaEngine.WWW::GetTexture", WWW_GetTexture),
    NORVA_BINDING("NorvaEngine.WWW::GetAudioClipInternal", WWW_GetAudioClipInternal),
    NORVA_BINDING("NorvaEngine.WWW::LoadImageIntoTexture", WWW_LoadImageIntoTexture),
    NORVA_BINDING("NorvaEngine.WWW::get_isDone", WWW_Get_Custom_PropIsDone),
    NORVA_BINDING("NorvaEngine.WWW::GetURL", WWW_GetURL),
    NORVA_BINDING("NorvaEngine.WWW::get_progress", WWW_Get_Custom_PropProgress),
    NORVA_BINDING("NorvaEngine.WWW::get_uploadProgress", WWW_Get_Custom_PropUploadProgress),
    NORVA_BINDING("NorvaEngine.WWW::get_bytesDownloaded", WWW_Get_Custom_PropBytesDownloaded),
    NORVA_BINDING("NorvaEngine.WWW::LoadNorvaWeb", WWW_LoadNorvaWeb),
    NORVA_BINDING("NorvaEngine.WWW::get_oggVorbis", WWW_Get_Custom_PropOggVorbis),
    NORVA_BINDING("NorvaEngine.WWW::get_url", WWW_Get_Custom_PropUrl),
    NORVA_BINDING("NorvaEngine.WWW::get_assetBundle", WWW_Get_Custom_PropAssetBundle),
    NORVA_BINDING("NorvaEngine.WWW::get_threadPriority", WWW_Get_Custom_PropThreadPriority),
    NORVA_BINDING("NorvaEngine.WWW::set_threadPriority", WWW_Set_Custom_PropThreadPriority),
    NORVA_BINDING("NorvaEngine.WWW::.ctor", WWW_CtorCached),
    NORVA_BINDING("NorvaEngine.Caching::CleanCache", Caching_CleanCache),
    NORVA_BINDING("NorvaEngine.Caching::CleanNamedCache", Caching_CleanNamedCache),
    NORVA_BINDING("NorvaEngine.Caching::DeleteFromCache", Caching_DeleteFromCache),
    NORVA_BINDING("NorvaEngine.Caching::GetVersionFromCache", Caching_GetVersionFromCache),
    NORVA_BINDING("NorvaEngine.Caching::IsVersionCached", Caching_IsVersionCached),
    NORVA_BINDING("NorvaEngine.Caching::MarkAsUsed", Caching_MarkAsUsed),
    NORVA_BINDING("NorvaEngine.Caching::get_index", Caching_Get_Custom_PropIndex),
    NORVA_BINDING("NorvaEngine.Caching::get_spaceFree", Caching_Get_Custom_PropSpaceFree),
    NORVA_BINDING("NorvaEngine.Caching::get_spaceAvailable", Caching_Get_Custom_PropSpaceFree),
    NORVA_BINDING("NorvaEngine.Caching::get_spaceOccupied", Caching_Get_Custom_PropSpaceOccupied),
    NORVA_BINDING("NorvaEngine.Caching::get_spaceUsed", Caching_Get_Custom_PropSpaceOccupied),
    NORVA_BINDING("NorvaEngine.Caching::get_maximumAvailableDiskSpace", Caching_Get_Custom_PropMaximumAvailableDiskSpace),
    NORVA_BINDING("NorvaEngine.Caching::set_maximumAvailableDiskSpace", Caching_Set_Custom_PropMaximumAvailableDiskSpace),
    NORVA_BINDING("NorvaEngine.Caching::get_expirationDelay", Caching_Get_Custom_PropExpirationDelay),
    NORVA_BINDING("NorvaEngine.Caching::set_expirationDelay", Caching_Set_Custom_PropExpirationDelay),
    NORVA_BINDING("NorvaEngine.Caching::get_enabled", Caching_Get_Custom_PropEnabled),
    NORVA_BINDING("NorvaEngine.Caching::set_enabled", Caching_Set_Custom_PropEnabled),
    NORVA_BINDING("NorvaEngine.Caching::get_ready", Caching_Get_Custom_PropReady),
    NORVA_BINDING("NorvaEngine.Caching::SetNoBackupFlag", Caching_SetNoBackupFlag),
    NORVA_BINDING("NorvaEngine.Caching::ResetNoBackupFlag", Caching_ResetNoBackupFlag),
};

const ModuleDescription kWWWBindingsModule = {
    .name = "caching",
    .internalCalls = kWWWInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsWWW, kWWWBindingsModule)
