// Internal calls of the scripts' ADBannerView and ADInterstitialAd: the handle is
// the native ad object; everything else is the application layer's.
#include "Classes/AdBanner.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Connects the scripts' ad classes to the plain Ad* functions. Each binding turns the opaque
// handle back into the native type, forwards the call and passes the result on, so null handles
// and unavailable ads are dealt with below this layer. The table pairs each managed method name
// with its binding, and the module description hands the table to the registry. No state is kept
// here: a native ad lives from its create call to its destroy call, and the script side holds the
// handle in between.
NorvaADBanner* Banner(void* handle) { return static_cast<NorvaADBanner*>(handle); }
// The cast can't check the handle's kind, so a banner's handle must not be passed to the
// interstitial calls or the reverse. Null stays null.
NorvaInterstitialAd* Interstitial(void* handle) { return static_cast<NorvaInterstitialAd*>(handle); }

void* ADBannerView_Native_CreateBanner(int type, int layout) { return AdCreateBanner(type, layout); }
// The handle must not be used after this call, since the object behind it is deleted.
void ADBannerView_Native_DestroyBanner(void* banner) { AdDestroyBanner(Banner(banner)); }
void ADBannerView_Native_ShowBanner(void* banner, bool show) { AdShowBanner(Banner(banner), show); }
void ADBannerView_INTERNAL_CALL_Native_MoveBanner(void* banner, const Vector2f* position)
{
    // The position arrives by pointer and is read at once, so it must not be null.
    AdMoveBanner(Banner(banner), position->x, position->y);
}
void ADBannerView_Native_LayoutBanner(void* banner, int layout) { AdLayoutBanner(Banner(banner), layout); }
bool ADBannerView_Native_BannerTypeAvailable(int type) { return AdBannerTypeAvailable(type); }
void ADBannerView_Native_BannerPosition(void* banner, Vector2f* position)
{
    // The callee writes straight into the script's vector and sets it to zero when there is no
    // banner or no parent with a size.
    AdBannerPosition(Banner(banner), &position->x, &position->y);
}
// The width goes to x and the height to y, as fractions of the parent.
void ADBannerView_Native_BannerSize(void* banner, Vector2f* size) { AdBannerSize(Banner(banner), &size->x, &size->y); }
bool ADBannerView_Native_BannerAdLoaded(void* banner) { return AdBannerLoaded(Banner(banner)); }
bool ADBannerView_Native_BannerAdVisible(void* banner) { return AdBannerVisible(Banner(banner)); }

bool ADInterstitialAd_Native_InterstitialAvailable() { return AdInterstitialAvailable(); }
// A null result means that interstitials aren't available on this device.
void* ADInterstitialAd_Native_CreateInterstitial(bool autoReload) { return AdCreateInterstitial(autoReload); }
void ADInterstitialAd_Native_ShowInterstitial(void* ad) { AdShowInterstitial(Interstitial(ad)); }
void ADInterstitialAd_Native_ReloadInterstitial(void* ad) { AdReloadInterstitial(Interstitial(ad)); }
bool ADInterstitialAd_Native_InterstitialAdLoaded(void* ad) { return AdInterstitialLoaded(Interstitial(ad)); }
void ADInterstitialAd_Native_DestroyInterstitial(void* ad) { AdDestroyInterstitial(Interstitial(ad)); }

// A binding is found by its string, so a renamed managed method needs its entry here changed with
// it.
const InternalCallEntry kAdInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_CreateBanner", ADBannerView_Native_CreateBanner),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_DestroyBanner", ADBannerView_Native_DestroyBanner),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_ShowBanner", ADBannerView_Native_ShowBanner),
    NORVA_BINDING("NorvaEngine.ADBannerView::INTERNAL_CALL_Native_MoveBanner", ADBannerView_INTERNAL_CALL_Native_MoveBanner),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_LayoutBanner", ADBannerView_Native_LayoutBanner),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_BannerTypeAvailable", ADBannerView_Native_BannerTypeAvailable),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_BannerPosition", ADBannerView_Native_BannerPosition),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_BannerSize", ADBannerView_Native_BannerSize),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_BannerAdLoaded", ADBannerView_Native_BannerAdLoaded),
    NORVA_BINDING("NorvaEngine.ADBannerView::Native_BannerAdVisible", ADBannerView_Native_BannerAdVisible),
    NORVA_BINDING("NorvaEngine.ADInterstitialAd::Native_InterstitialAvailable", ADInterstitialAd_Native_InterstitialAvailable),
    NORVA_BINDING("NorvaEngine.ADInterstitialAd::Native_CreateInterstitial", ADInterstitialAd_Native_CreateInterstitial),
    NORVA_BINDING("NorvaEngine.ADInterstitialAd::Native_ShowInterstitial", ADInterstitialAd_Native_ShowInterstitial),
    NORVA_BINDING("NorvaEngine.ADInterstitialAd::Native_ReloadInterstitial", ADInterstitialAd_Native_ReloadInterstitial),
    NORVA_BINDING("NorvaEngine.ADInterstitialAd::Native_InterstitialAdLoaded", ADInterstitialAd_Native_InterstitialAdLoaded),
    NORVA_BINDING("NorvaEngine.ADInterstitialAd::Native_DestroyInterstitial", ADInterstitialAd_Native_DestroyInterstitial),
};

// There are no initialize or cleanup steps, so ads still alive are not destroyed by this module.
const ModuleDescription kAdBindingsModule = {
    .name = "adbindings",
    .internalCalls = kAdInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaClassesAds, kAdBindingsModule)
