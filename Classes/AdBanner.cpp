// Ads over the game view on the ad framework stand-in.
#include "Classes/AdBanner.h"

#include <cstdio>
#include "Classes/EngineHooks.h"
#include "Classes/NorvaAppController.h"
#include "Classes/ScriptCallbacks.h"
#include "Classes/UI/NorvaView.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/View.h"
#include "Platform/App/Application.h"
#include "Platform/App/Device.h"
#include "Platform/App/NotificationCenter.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
// Puts ads over the game view and keeps the player's pause state in step with them. A banner's
// size and centre are worked out afresh from its layout, its parent's size and whether it is
// shown, so each change of these ends in the same layout pass. An interstitial follows this state,
// which is shared by the whole process: showing it requests a presentation, and the main view's
// disappearing and reappearing then pause and resume the player. Delegate calls from the ad
// framework set the marks for script callbacks, and the plain functions at the end forward script
// requests to the two classes.
int s_PresentationState = 0;

void PausePlayer(bool pause) { SetEngineBackgroundPaused(pause); }

void RetakeOrientation()
{
    if (NorvaAppController* app = GetAppController())
        app->updateOrientationFromController(app->rootViewController());
}

bool IsPortraitOrientation(int orientation) { return orientation == 1 || orientation == 2; }
}

int GetInterstitialPresentationState() { return s_PresentationState; }

NorvaADBanner::NorvaADBanner(View* parent, int layout, int type)
    : m_View(type)
    , m_Parent(parent)
    , m_BannerLayout(layout)
{
    m_View.setBounds(parent != nullptr ? parent->width() : 0.0f, parent != nullptr ? parent->height() : 0.0f);
    m_View.setDelegate(this);
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the banner is prepared for portrait alone.
    const int allowed = screen != nullptr ? screen->GetAllowedOrientations() : kAllowPortrait;
    m_View.setRequiredContentSizes((allowed & (kAllowPortrait | kAllowPortraitUpsideDown)) != 0,
                                   (allowed & (kAllowLandscapeLeft | kAllowLandscapeRight)) != 0);
    orientBannerImpl(ShellApplication::Shared().statusBarOrientation());
    layoutBannerImpl();
    // Hidden during the turn, so the banner isn't seen at its old place and size before the layout
    // that follows.
    m_WillRotate = NotificationCenter::Default().AddObserver(
        "kNorvaViewWillRotate", nullptr, [this](const Notification&) { m_View.setHidden(true); }, this);
    m_DidRotate = NotificationCenter::Default().AddObserver(
        "kNorvaViewDidRotate", nullptr,
        [this](const Notification& notification) {
            // A banner that isn't showing stays hidden until showBanner clears the flag.
            if (m_ShowingBanner)
                m_View.setHidden(false);
            // The cast needs the notification's object to be null or a NorvaView. With null the
            // content size stays as it was and just the layout is redone.
            const NorvaView* view = static_cast<const NorvaView*>(notification.object);
            if (view != nullptr)
                orientBannerImpl(ConvertToEngineOrientationNoMask(view->contentOrientation()));
            layoutBannerImpl();
        },
        this);
}

NorvaADBanner::~NorvaADBanner()
{
    // Both observers were added with this object as owner and their lambdas use it, so they must
    // go before it does.
    NotificationCenter::Default().RemoveObserversOf(this);
    m_View.setDelegate(nullptr);
}

void NorvaADBanner::layoutBanner(int layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

void NorvaADBanner::positionForUserLayout(float x, float y)
{
    // The centre counts when the layout is -1 or, for a rectangle, when a field of it is 3.
    // Otherwise it is kept for a later manual layout.
    m_UserCenterX = x;
    m_UserCenterY = y;
    layoutBannerImpl();
}

void NorvaADBanner::showBanner(bool show)
{
    // Putting a banner away is done by position, not by the hidden flag: with show false,
    // layoutYImpl places it below the parent. Clearing the flag undoes a hide left by a rotation.
    m_View.setHidden(false);
    m_ShowingBanner = show;
    layoutBannerImpl();
}

void NorvaADBanner::orientBannerImpl(int orientation)
{
    m_View.setCurrentContentSize(IsPortraitOrientation(orientation) ? kAdBannerContentSizePortrait
                                                                    : kAdBannerContentSizeLandscape);
}

float NorvaADBanner::layoutXImpl() const
{
    const float parentWidth = m_Parent != nullptr ? m_Parent->width() : 0.0f;
    const bool rectangle = m_View.adType() == 1;
    // Other types are centred across the parent whatever the layout, even a manual one.
    if (!rectangle)
        return parentWidth / 2.0f;
    if (m_BannerLayout == -1)
        return m_UserCenterX;
    // For example, layout 9 is binary 1001: the upper field is 2, centred, and the lower field,
    // read by layoutYImpl, is 1, the bottom edge.
    switch ((m_BannerLayout >> 2) & 3)
    {
    case 0:
        return m_View.width() / 2.0f;
    case 1:
        return parentWidth - m_View.width() / 2.0f;
    case 2:
        return parentWidth / 2.0f;
    default:
        return m_UserCenterX;
    }
}

float NorvaADBanner::layoutYImpl() const
{
    const float parentHeight = m_Parent != nullptr ? m_Parent->height() : 0.0f;
    // With a parent 1000 high and a banner 100 high the centre is 1100, so the top edge lies at
    // 1050, out of sight below the parent.
    if (!m_ShowingBanner)
        return parentHeight + m_View.height();
    // Tested before the mask, because -1 has every bit set: for a non-rectangle -1 & 1 is 1, which
    // would mean the bottom edge.
    if (m_BannerLayout == -1)
        return m_UserCenterY;
    // Without the second bit a layout of 2 reads as 0, the top edge.
    const int mask = m_View.adType() == 1 ? 3 : 1;
    switch (m_BannerLayout & mask)
    {
    case 0:
        return m_View.height() / 2.0f;
    case 1:
        return parentHeight - m_View.height() / 2.0f;
    case 2:
        return parentHeight / 2.0f;
    default:
        return m_UserCenterY;
    }
}

void NorvaADBanner::layoutBannerImpl()
{
    float width = 0, height = 0;
    m_View.sizeThatFits(m_Parent != nullptr ? m_Parent->width() : 0.0f, m_Parent != nullptr ? m_Parent->height() : 0.0f, width,
                        height);
    // The size first: the centre of a placed edge depends on it.
    m_View.setBounds(width, height);
    m_View.setCenter(layoutXImpl(), layoutYImpl());
    if (m_Parent != nullptr)
        m_Parent->layoutSubviews();
}

bool NorvaADBanner::BannerViewActionShouldBegin(AdBannerView&, bool willLeaveApplication)
{
    // An action that leaves the application isn't paused from here.
    if (!willLeaveApplication)
        PausePlayer(true);
    return true;
}

void NorvaADBanner::BannerViewActionDidFinish(AdBannerView&)
{
    RetakeOrientation();
    PausePlayer(false);
    MarkBannerClicked();
}

void NorvaADBanner::BannerViewDidLoadAd(AdBannerView&) { MarkBannerLoaded(); }

void NorvaADBanner::BannerViewDidFailToReceiveAd(AdBannerView&, const char* description)
{
    std::printf("ADBannerView error: %s\n", description != nullptr ? description : "");
    std::fflush(stdout);
    // A failed banner moves out of view and adVisible turns false; showBanner(true) brings it
    // back.
    m_ShowingBanner = false;
    layoutBannerImpl();
}

NorvaInterstitialAd::NorvaInterstitialAd(ViewController* controller, bool autoReload)
    : m_PresentController(controller)
    , m_AutoReload(autoReload)
{
    RegisterMainViewControllerListener(this);
    m_View = new AdInterstitialAd();
    m_View->setDelegate(this);
}

NorvaInterstitialAd::~NorvaInterstitialAd()
{
    UnregisterMainViewControllerListener(this);
    unloadAD();
}

void NorvaInterstitialAd::show()
{
    // Set before presenting, because OnMainView acts on the main view's disappearing only if the
    // state is already 1.
    s_PresentationState = 1;
    if (m_View != nullptr)
        m_View->presentFromViewController(m_PresentController);
}

void NorvaInterstitialAd::unloadAD()
{
    if (m_View == nullptr)
        return;
    // The delegate is cleared first, so that the ad can't call into this object while it is
    // destroyed.
    m_View->setDelegate(nullptr);
    delete m_View;
    m_View = nullptr;
}

void NorvaInterstitialAd::reloadAD()
{
    // This also works after unloadAD, since unloading with no ad does nothing.
    unloadAD();
    m_View = new AdInterstitialAd();
    m_View->setDelegate(this);
}

void NorvaInterstitialAd::InterstitialAdDidLoad(AdInterstitialAd&) { MarkInterstitialLoaded(); }

void NorvaInterstitialAd::InterstitialAdDidFail(AdInterstitialAd&, const char* description)
{
    std::printf("ADInterstitialAd error: %s\n", description != nullptr ? description : "");
    std::fflush(stdout);
    reloadAD();
}

// Shared end of an unloaded and a finished interstitial. Without auto-reload view() is null
// afterwards, and AdInterstitialLoaded answers false until reloadAD makes a new ad.
void NorvaInterstitialAd::Dismissed()
{
    RetakeOrientation();
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

void NorvaInterstitialAd::InterstitialAdDidUnload(AdInterstitialAd&) { Dismissed(); }
void NorvaInterstitialAd::InterstitialAdActionDidFinish(AdInterstitialAd&) { Dismissed(); }

void NorvaInterstitialAd::OnMainView(Callback callback)
{
    // The state keeps out other changes of the main view: a disappearance with no show() before it
    // finds 0 and doesn't pause. A full run goes 0, 1, 2 and back to 0.
    if (callback == kViewDidDisappear && s_PresentationState == 1)
    {
        PausePlayer(true);
        s_PresentationState = 2;
    }
    else if (callback == kViewWillAppear && s_PresentationState == 2)
    {
        PausePlayer(false);
        s_PresentationState = 0;
    }
}

bool AdBannerTypeAvailable(int type)
{
    if (type == 0)
        return true;
    return type == 1 && IsVersionAtLeast(ShellDevice::Current().systemVersion(), "6.0");
}

NorvaADBanner* AdCreateBanner(int type, int layout)
{
    NorvaAppController* app = GetAppController();
    // The constructor takes the layout before the type, the reverse of this function. The caller
    // owns the banner and ends it with AdDestroyBanner.
    return new NorvaADBanner(app != nullptr ? app->norvaView() : nullptr, layout, type);
}

void AdDestroyBanner(NorvaADBanner* banner) { delete banner; }

// The banner calls answer neutrally for a null handle, which the Part leaves open.
void AdShowBanner(NorvaADBanner* banner, bool show)
{
    if (banner != nullptr)
        banner->showBanner(show);
}

void AdMoveBanner(NorvaADBanner* banner, float, float y)
{
    if (banner == nullptr)
        return;
    View* parent = banner->parent();
    const float parentWidth = parent != nullptr ? parent->width() : 0.0f;
    const float parentHeight = parent != nullptr ? parent->height() : 0.0f;
    // Here y places the top edge: with a parent 1000 high, a banner 100 high and y 0.5 the centre
    // is 50 + 500 = 550. The centre is stored before the switch to layout -1, which reads it.
    banner->positionForUserLayout(parentWidth / 2.0f, banner->view().height() / 2.0f + y * parentHeight);
    banner->layoutBanner(-1);
}

void AdLayoutBanner(NorvaADBanner* banner, int layout)
{
    if (banner != nullptr)
        banner->layoutBanner(layout);
}

void AdBannerPosition(NorvaADBanner* banner, float* x, float* y)
{
    *x = *y = 0.0f;
    View* parent = banner != nullptr ? banner->parent() : nullptr;
    // The outputs stay 0 on this path, which also keeps the divisions below from a zero size.
    if (parent == nullptr || parent->width() <= 0.0f || parent->height() <= 0.0f)
        return;
    // Turns the centre back into the top left corner: 550 in the example of AdMoveBanner gives
    // 0.5. A banner that isn't showing reports its place below the parent, 1.05 with those sizes.
    const AdBannerView& view = banner->view();
    *x = (view.centerX() - view.width() / 2.0f) / parent->width();
    *y = (view.centerY() - view.height() / 2.0f) / parent->height();
}

void AdBannerSize(NorvaADBanner* banner, float* width, float* height)
{
    *width = *height = 0.0f;
    View* parent = banner != nullptr ? banner->parent() : nullptr;
    if (parent == nullptr || parent->width() <= 0.0f || parent->height() <= 0.0f)
        return;
    *width = banner->view().width() / parent->width();
    *height = banner->view().height() / parent->height();
}

bool AdBannerLoaded(NorvaADBanner* banner) { return banner != nullptr && banner->view().isBannerLoaded(); }
// The hiding during a rotation doesn't change this answer.
bool AdBannerVisible(NorvaADBanner* banner) { return banner != nullptr && banner->adVisible(); }

bool AdInterstitialAvailable()
{
    return IsVersionAtLeast(ShellDevice::Current().systemVersion(), "4.3") && ShellDevice::Current().userInterfaceIdiom() == 1;
}

NorvaInterstitialAd* AdCreateInterstitial(bool autoReload)
{
    if (!AdInterstitialAvailable())
    {
        std::printf("ADInterstitialAd is not available.\n");
        std::fflush(stdout);
        return nullptr;
    }
    NorvaAppController* app = GetAppController();
    return new NorvaInterstitialAd(app != nullptr ? app->rootViewController() : nullptr, autoReload);
}

void AdDestroyInterstitial(NorvaInterstitialAd* ad) { delete ad; }

void AdShowInterstitial(NorvaInterstitialAd* ad)
{
    if (ad != nullptr)
        ad->show();
}

void AdReloadInterstitial(NorvaInterstitialAd* ad)
{
    if (ad != nullptr)
        ad->reloadAD();
}

bool AdInterstitialLoaded(NorvaInterstitialAd* ad) { return ad != nullptr && ad->view() != nullptr && ad->view()->isLoaded(); }
