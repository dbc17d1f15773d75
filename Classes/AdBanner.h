// The platform's ads in the game: a banner kept placed over the main view as the
// screen turns, and a full-screen interstitial presented from the root view
// controller. While an ad takes over the screen the player is paused; ad events
// become script callbacks on the next frame. The plain Ad* functions are what the
// scripts' ADBannerView and ADInterstitialAd reach. Main thread only.
#pragma once

#include "Classes/UI/ViewController.h"
#include "Platform/App/AdKit.h"

class View;

class NorvaADBanner final : private AdBannerViewDelegate
{
public:
    // layout: -1 manual; else bits 0-1 vertical (0 top, 1 bottom, 2 centre) and,
    // for a medium rectangle, bits 2-3 horizontal (0 left, 1 right, 2 centre).
    NorvaADBanner(View* parent, int layout, int type = 0);
    ~NorvaADBanner();
    NorvaADBanner(const NorvaADBanner&) = delete;
    NorvaADBanner& operator=(const NorvaADBanner&) = delete;

    AdBannerView& view() { return m_View; }
    View* parent() const { return m_Parent; }
    bool adVisible() const { return m_ShowingBanner; }
    void layoutBanner(int layout);
    void positionForUserLayout(float x, float y);
    void showBanner(bool show);

private:
    void layoutBannerImpl();
    void orientBannerImpl(int orientation);
    float layoutXImpl() const;
    float layoutYImpl() const;
    bool BannerViewActionShouldBegin(AdBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(AdBannerView& banner) override;
    void BannerViewDidLoadAd(AdBannerView& banner) override;
    void BannerViewDidFailToReceiveAd(AdBannerView& banner, const char* description) override;

    AdBannerView m_View;
    View* m_Parent;
    float m_UserCenterX = 0, m_UserCenterY = 0;
    int m_BannerLayout;
    bool m_ShowingBanner = false;
    int m_WillRotate = 0, m_DidRotate = 0;
};

class NorvaInterstitialAd final : private AdInterstitialAdDelegate, private MainViewControllerListener
{
public:
    NorvaInterstitialAd(ViewController* controller, bool autoReload);
    ~NorvaInterstitialAd();
    NorvaInterstitialAd(const NorvaInterstitialAd&) = delete;
    NorvaInterstitialAd& operator=(const NorvaInterstitialAd&) = delete;

    AdInterstitialAd* view() const { return m_View; }
    void show();
    void reloadAD();
    void unloadAD();

private:
    void InterstitialAdDidLoad(AdInterstitialAd& ad) override;
    void InterstitialAdDidFail(AdInterstitialAd& ad, const char* description) override;
    void InterstitialAdDidUnload(AdInterstitialAd& ad) override;
    void InterstitialAdActionDidFinish(AdInterstitialAd& ad) override;
    int Answers() const override { return kViewDidDisappear | kViewWillAppear; }
    void OnMainView(Callback callback) override;
    void Dismissed();

    AdInterstitialAd* m_View = nullptr;
    ViewController* m_PresentController;
    bool m_AutoReload;
};

// The interstitial presentation: 0 idle, 1 requested, 2 the main view is under it.
int GetInterstitialPresentationState();

// The script API's functions (positions and sizes are fractions of the parent view, y down).
bool AdBannerTypeAvailable(int type);
NorvaADBanner* AdCreateBanner(int type, int layout);
void AdDestroyBanner(NorvaADBanner* banner);
void AdShowBanner(NorvaADBanner* banner, bool show);
void AdMoveBanner(NorvaADBanner* banner, float x, float y);
void AdLayoutBanner(NorvaADBanner* banner, int layout);
void AdBannerPosition(NorvaADBanner* banner, float* x, float* y);
void AdBannerSize(NorvaADBanner* banner, float* width, float* height);
bool AdBannerLoaded(NorvaADBanner* banner);
bool AdBannerVisible(NorvaADBanner* banner);
bool AdInterstitialAvailable();
NorvaInterstitialAd* AdCreateInterstitial(bool autoReload);
void AdDestroyInterstitial(NorvaInterstitialAd* ad);
void AdShowInterstitial(NorvaInterstitialAd* ad);
void AdReloadInterstitial(NorvaInterstitialAd* ad);
bool AdInterstitialLoaded(NorvaInterstitialAd* ad);
