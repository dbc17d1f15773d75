// A stand-in for the platform's ad framework: banner views (a standard banner or
// a medium rectangle) and full-screen interstitial ads whose loads, failures and
// actions are driven in process. What an ad does is chosen by the setting
// NORVA_ADS, read when the ad is made: "load" (it loads at the next delivery),
// "fail" (it fails at the next delivery) or unset (it waits for the test hooks).
// Main thread only.
#pragma once

#include <string>
#include <vector>

class AdBannerView;
class AdInterstitialAd;

class AdBannerViewDelegate
{
public:
    virtual bool BannerViewActionShouldBegin(AdBannerView& banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(AdBannerView& banner) = 0;
    virtual void BannerViewDidLoadAd(AdBannerView& banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(AdBannerView& banner, const char* description) = 0;

protected:
    ~AdBannerViewDelegate() = default;
};

class AdInterstitialAdDelegate
{
public:
    virtual void InterstitialAdDidLoad(AdInterstitialAd& ad) = 0;
    virtual void InterstitialAdDidFail(AdInterstitialAd& ad, const char* description) = 0;
    virtual void InterstitialAdDidUnload(AdInterstitialAd& ad) = 0;
    virtual void InterstitialAdActionDidFinish(AdInterstitialAd& ad) = 0;

protected:
    ~AdInterstitialAdDelegate() = default;
};

// Content size identifiers of a standard banner.
enum AdBannerContentSize
{
    kAdBannerContentSizePortrait = 0,
    kAdBannerContentSizeLandscape = 1,
};

class AdBannerView
{
public:
    // adType 0 standard banner, 1 medium rectangle.
    explicit AdBannerView(int adType);
    ~AdBannerView();
    AdBannerView(const AdBannerView&) = delete;
    AdBannerView& operator=(const AdBannerView&) = delete;

    int adType() const { return m_AdType; }
    bool isBannerLoaded() const { return m_Loaded; }
    void setDelegate(AdBannerViewDelegate* delegate) { m_Delegate = delegate; }
    AdBannerViewDelegate* delegate() const { return m_Delegate; }
    void setRequiredContentSizes(bool portrait, bool landscape)
    {
        m_AllowsPortrait = portrait;
        m_AllowsLandscape = landscape;
    }
    void setCurrentContentSize(int size) { m_ContentSize = size; }
    int currentContentSize() const { return m_ContentSize; }
    // The size the banner takes in a parent of that size, in points: a standard
    // banner spans the parent, 50 high in portrait and 32 in landscape; a medium
    // rectangle is 300 x 250.
    void sizeThatFits(float parentWidth, float parentHeight, float& width, float& height) const;

    // Placement in the parent's points.
    void setCenter(float x, float y)
    {
        m_CenterX = x;
        m_CenterY = y;
    }
    void setBounds(float width, float height)
    {
        m_Width = width;
        m_Height = height;
    }
    float centerX() const { return m_CenterX; }
    float centerY() const { return m_CenterY; }
    float width() const { return m_Width; }
    float height() const { return m_Height; }
    bool hidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }

    // The banners alive, oldest first.
    static const std::vector<AdBannerView*>& Live();

private:
    friend struct AdKitDriver;
    int m_AdType;
    AdBannerViewDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_AllowsPortrait = true, m_AllowsLandscape = false;
    int m_ContentSize = kAdBannerContentSizePortrait;
    float m_CenterX = 0, m_CenterY = 0, m_Width = 0, m_Height = 0;
    bool m_Hidden = false;
    std::string m_Plan;
};

class AdInterstitialAd
{
public:
    AdInterstitialAd();
    ~AdInterstitialAd();
    AdInterstitialAd(const AdInterstitialAd&) = delete;
    AdInterstitialAd& operator=(const AdInterstitialAd&) = delete;

    bool isLoaded() const { return m_Loaded; }
    void setDelegate(AdInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    AdInterstitialAdDelegate* delegate() const { return m_Delegate; }
    // Takes over the screen from the controller (an opaque view controller).
    void presentFromViewController(void* controller);
    bool isPresented() const { return m_Presented; }

    static const std::vector<AdInterstitialAd*>& Live();

private:
    friend struct AdKitDriver;
    AdInterstitialAdDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_Presented = false;
    std::string m_Plan;
};

namespace AdKit
{
// What NORVA_ADS asked of the ads made since the last call; once per frame.
void DeliverPlannedEvents();

// Test hooks: the platform's reports, delivered at once.
void LoadAd(AdBannerView& banner);
void FailAd(AdBannerView& banner, const char* description);
// The user taps the banner: true when its action began (the delegate allowed it).
bool TapBanner(AdBannerView& banner, bool leavesApplication);
void FinishBannerAction(AdBannerView& banner);
void LoadAd(AdInterstitialAd& ad);
void FailAd(AdInterstitialAd& ad, const char* description);
void UnloadAd(AdInterstitialAd& ad);
// The user closes a presented interstitial.
void FinishInterstitialAction(AdInterstitialAd& ad);
}
