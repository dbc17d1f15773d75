// The ad framework stand-in: ads that load, fail and act when told.
#include "Platform/App/AdKit.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Both lists hold unowned pointers in creation order, added by the constructors and removed by the
// destructors.
std::vector<AdBannerView*> s_Banners;
std::vector<AdInterstitialAd*> s_Interstitials;

std::string PlanFromSetting()
{
    const char* setting = std::getenv("NORVA_ADS");
    const std::string plan = setting != nullptr ? setting : "";
    // Other values, such as "LOAD", count as unset.
    return plan == "load" || plan == "fail" ? plan : std::string();
}

template<typename T>
void Forget(std::vector<T*>& list, T* item)
{
    // Removal keeps the order of the rest, which Live promises.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}

AdBannerView::AdBannerView(int adType)
    : m_AdType(adType)
    , m_Plan(PlanFromSetting())
{
    s_Banners.push_back(this);
}

AdBannerView::~AdBannerView() { Forget(s_Banners, this); }

void AdBannerView::sizeThatFits(float parentWidth, float, float& width, float& height) const
{
    // The parent's size matters only to a standard banner: a parent 320 wide gives 320 x 50 in
    // portrait.
    if (m_AdType == 1)
    {
        width = 300.0f;
        height = 250.0f;
        return;
    }
    width = parentWidth;
    height = m_ContentSize == kAdBannerContentSizeLandscape ? 32.0f : 50.0f;
}

const std::vector<AdBannerView*>& AdBannerView::Live() { return s_Banners; }

AdInterstitialAd::AdInterstitialAd()
    : m_Plan(PlanFromSetting())
{
    s_Interstitials.push_back(this);
}

AdInterstitialAd::~AdInterstitialAd() { Forget(s_Interstitials, this); }

// Without a loaded ad and a controller, this leaves the ad not presented.
void AdInterstitialAd::presentFromViewController(void* controller) { m_Presented = m_Loaded && controller != nullptr; }

const std::vector<AdInterstitialAd*>& AdInterstitialAd::Live() { return s_Interstitials; }

// Friend of both ad classes, so the free functions in AdKit can change private state without
// public setters.
struct AdKitDriver
{
    template<typename Ad>
    static void RunPlans(const std::vector<Ad*>& live)
    {
        // A delegate may make or destroy ads while it hears of one.
        for (Ad* ad : std::vector<Ad*>(live))
        {
            // live is the registry itself, while the loop walks a copy. An ad destroyed by an
            // earlier delegate call is missing from live and must not be dereferenced; one created
            // meanwhile is not in the copy and keeps its plan for a later pass.
            if (std::find(live.begin(), live.end(), ad) == live.end())
                continue;
            const std::string plan = ad->m_Plan;
            // Cleared before the event, so the plan runs once and the ad is not touched after a
            // delegate that may destroy it.
            ad->m_Plan.clear();
            if (plan == "load")
                AdKit::LoadAd(*ad);
            else if (plan == "fail")
                AdKit::FailAd(*ad, "The ad server returned no ad.");
        }
    }
    static void SetLoaded(AdBannerView& banner, bool loaded) { banner.m_Loaded = loaded; }
    static void SetLoaded(AdInterstitialAd& ad, bool loaded) { ad.m_Loaded = loaded; }
    static void SetPresented(AdInterstitialAd& ad, bool presented) { ad.m_Presented = presented; }
};

namespace AdKit
{
void DeliverPlannedEvents()
{
    AdKitDriver::RunPlans(s_Banners);
    // This copy is taken after the banner pass, so an interstitial made by a banner's delegate is
    // still served in this call.
    AdKitDriver::RunPlans(s_Interstitials);
}

void LoadAd(AdBannerView& banner)
{
    // The flag changes before the delegate hears of it, so isBannerLoaded already agrees inside
    // the callback; the other reports keep this order.
    AdKitDriver::SetLoaded(banner, true);
    if (banner.delegate() != nullptr)
        banner.delegate()->BannerViewDidLoadAd(banner);
}

void FailAd(AdBannerView& banner, const char* description)
{
    AdKitDriver::SetLoaded(banner, false);
    if (banner.delegate() != nullptr)
        banner.delegate()->BannerViewDidFailToReceiveAd(banner, description);
}

bool TapBanner(AdBannerView& banner, bool leavesApplication)
{
    // The delegate is asked only for a loaded banner; with no delegate the tap is refused.
    return banner.isBannerLoaded() && banner.delegate() != nullptr &&
           banner.delegate()->BannerViewActionShouldBegin(banner, leavesApplication);
}

void FinishBannerAction(AdBannerView& banner)
{
    if (banner.delegate() != nullptr)
        banner.delegate()->BannerViewActionDidFinish(banner);
}

void LoadAd(AdInterstitialAd& ad)
{
    AdKitDriver::SetLoaded(ad, true);
    if (ad.delegate() != nullptr)
        ad.delegate()->InterstitialAdDidLoad(ad);
}

void FailAd(AdInterstitialAd& ad, const char* description)
{
    AdKitDriver::SetLoaded(ad, false);
    if (ad.delegate() != nullptr)
        ad.delegate()->InterstitialAdDidFail(ad, description);
}

void UnloadAd(AdInterstitialAd& ad)
{
    // Unloading leaves the presented flag alone; FinishInterstitialAction clears that.
    AdKitDriver::SetLoaded(ad, false);
    if (ad.delegate() != nullptr)
        ad.delegate()->InterstitialAdDidUnload(ad);
}

void FinishInterstitialAction(AdInterstitialAd& ad)
{
    // Cleared first, so a delegate that presents the ad again from the callback is not undone
    // afterwards.
    AdKitDriver::SetPresented(ad, false);
    if (ad.delegate() != nullptr)
        ad.delegate()->InterstitialAdActionDidFinish(ad);
}
}
