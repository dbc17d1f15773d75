// View controllers of the engine view, the platform's rotation of a window's
// root controller, and the main view's appearance notifications.
#include "Classes/UI/ViewController.h"

#include "Classes/EngineHooks.h"
#include "Classes/InfoPlist.h"
#include "Classes/NorvaAppController.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/App/Application.h"
#include "Platform/App/Device.h"
#include "Platform/App/NotificationCenter.h"

namespace
{
// Off during a rotation the platform does not animate: will-rotate copies useOSAutorotation in
// here and did-rotate sets it back to true.
bool s_AnimationsEnabled = true;
// Nothing here clears it again, so one observer serves the whole run.
bool s_FollowerInstalled = false;

// Pairs each bit of Answers() with the notification that carries it. The names have to equal,
// letter for letter, those the four appearance methods of NorvaViewControllerBase post, or the
// listener stays silent.
const struct
{
    MainViewControllerListener::Callback callback;
    const char* name;
} kMainViewNotifications[] = {
    {MainViewControllerListener::kViewDidDisappear, "kNorvaMainViewDidDisappear"},
    {MainViewControllerListener::kViewWillDisappear, "kNorvaMainViewWillDisappear"},
    {MainViewControllerListener::kViewDidAppear, "kNorvaMainViewDidAppear"},
    {MainViewControllerListener::kViewWillAppear, "kNorvaMainViewWillAppear"},
};

// 3 and 4 are the landscapes. A turn within one pair, such as 1 to 2, keeps width and height.
bool IsPortrait(int orientation) { return orientation == 1 || orientation == 2; }
}

bool AreViewAnimationsEnabled() { return s_AnimationsEnabled; }
void SetViewAnimationsEnabled(bool enabled) { s_AnimationsEnabled = enabled; }

// The second test spares a window that has taken another root in the meantime.
ViewController::~ViewController()
{
    // The window lets go of a root controller that goes away.
    if (m_RootOf && m_RootOf->m_Root == this)
        m_RootOf->m_Root = nullptr;
}

int SupportedInterfaceOrientationsFor(int requested, int allowedMask)
{
    // Each allowed bit moves up one place, since the platform's mask is 1 << orientation:
    // allowedMask 5 (portrait and landscape left) gives 2 | 8 = 10. An empty mask gives 0, which
    // refuses every rotation.
    if (requested == 5)
        return (allowedMask & 1 ? 2 : 0) | (allowedMask & 2 ? 4 : 0) | (allowedMask & 4 ? 8 : 0) | (allowedMask & 8 ? 16 : 0);
    // A fixed request ignores allowedMask: 3 gives 8.
    if (requested >= 1 && requested <= 4)
        return 1 << requested;
    // A request outside 1 to 5 falls back to portrait.
    return 2;
}

bool ShouldAutorotateToInterfaceOrientation(int interfaceOrientation, int requested, int allowedMask)
{
    int bit = 0;
    // One conversion yields both forms: the engine's orientation for a fixed request and its mask
    // bit for automatic rotation.
    const int orientation = ConvertToEngineOrientation(interfaceOrientation, &bit);
    if (requested == 5)
        return (allowedMask & bit) != 0;
    return orientation == requested;
}

int NorvaDefaultViewController::supportedInterfaceOrientations() const
{
    // Both settings are read on each call, so a change by the engine counts from the next rotation
    // attempt.
    return SupportedInterfaceOrientationsFor(GetRequestedOrientation(), GetAutorotationAllowedMask());
}

bool NorvaViewControllerBase::prefersStatusBarHidden() const { return InfoPlistStatusBarHidden(); }
int NorvaViewControllerBase::preferredStatusBarStyle() const { return InfoPlistStatusBarStyle(); }

void NorvaViewControllerBase::willRotateToInterfaceOrientation(int orientation, double)
{
    // Set before the view hears of the rotation, so work it does in willRotateTo already runs
    // under the right switch.
    SetViewAnimationsEnabled(GetAppDisplaySettings().useOSAutorotation);
    if (_norvaView)
        _norvaView->willRotateTo(ConvertToEngineOrientation(orientation));
}

void NorvaViewControllerBase::didRotateFromInterfaceOrientation(int)
{
    // The bounds were turned before this call, so the layout works with the new size, and the
    // engine view hears didRotate after it.
    if (view())
        view()->layoutSubviews();
    if (_norvaView)
        _norvaView->didRotate();
    SetViewAnimationsEnabled(true);
}

// These four also run when this controller presents or dismisses another one, so listeners hear of
// a covered main view too.
void NorvaViewControllerBase::viewDidDisappear(bool) { PostNotificationFromRootController("kNorvaMainViewDidDisappear"); }
void NorvaViewControllerBase::viewWillDisappear(bool) { PostNotificationFromRootController("kNorvaMainViewWillDisappear"); }
void NorvaViewControllerBase::viewDidAppear(bool) { PostNotificationFromRootController("kNorvaMainViewDidAppear"); }
void NorvaViewControllerBase::viewWillAppear(bool) { PostNotificationFromRootController("kNorvaMainViewWillAppear"); }

void ViewController::presentViewController(ViewController* controller, bool animated)
{
    if (controller == nullptr || m_Presented != nullptr || controller == this)
        return;
    // Taken before the callbacks, so a callback that tries to present again is turned away by the
    // check above.
    m_Presented = controller;
    viewWillDisappear(animated);
    controller->viewWillAppear(animated);
    viewDidDisappear(animated);
    controller->viewDidAppear(animated);
}

void ViewController::dismissViewController(bool animated)
{
    ViewController* presented = m_Presented;
    if (presented == nullptr)
        return;
    // Cleared first, so the callbacks already see no presented controller; the local pointer keeps
    // it reachable for its own two calls.
    m_Presented = nullptr;
    presented->viewWillDisappear(animated);
    viewWillAppear(animated);
    presented->viewDidDisappear(animated);
    viewDidAppear(animated);
}

bool RotateWindowToInterfaceOrientation(ShellWindow* window, int orientation)
{
    ViewController* controller = window ? window->rootViewController() : nullptr;
    // The range check also keeps the shift below within the mask's bits. An unchanged orientation
    // ends here without callbacks.
    if (controller == nullptr || orientation < 1 || orientation > 4 || controller->interfaceOrientation() == orientation)
        return false;
    const ApplicationDelegate* delegate = ShellApplication::Shared().delegate();
    // 30 is 2 + 4 + 8 + 16, all four orientations, so without a delegate the controller alone
    // decides.
    const int applicationMask = delegate ? delegate->supportedInterfaceOrientationsForWindow() : 30;
    // Both masks must hold the bit: a portrait-locked controller (2) asked for 3 gives 2 & 30 & 8
    // = 0 and stays.
    if ((controller->supportedInterfaceOrientations() & applicationMask & (1 << orientation)) == 0 ||
        !controller->shouldAutorotate())
        return false;
    const int previous = controller->interfaceOrientation();
    // The controller still answers its old orientation and its view has its old bounds during this
    // call.
    controller->willRotateToInterfaceOrientation(orientation, 0.0);
    // Going from 1 to 3 turns 320 x 480 into 480 x 320.
    if (View* view = controller->view(); view && IsPortrait(previous) != IsPortrait(orientation))
        view->setBounds(view->height(), view->width());
    // Stored before did-rotate, whose handlers then read the new orientation and get the old one
    // as the argument.
    controller->setInterfaceOrientation(orientation);
    controller->didRotateFromInterfaceOrientation(previous);
    return true;
}

void InstallDeviceOrientationFollower()
{
    if (s_FollowerInstalled)
        return;
    s_FollowerInstalled = true;
    NotificationCenter::Default().AddObserver("UIDeviceOrientationDidChangeNotification", nullptr,
                                              [](const Notification&) { AttemptRotationToDeviceOrientation(); });
}

void AttemptRotationToDeviceOrientation()
{
    // A missing key window or a device orientation outside 1 to 4 is turned away by the checks
    // there, and the result is not needed.
    RotateWindowToInterfaceOrientation(ShellWindow::keyWindow(), ShellDevice::Current().orientation());
}

void RegisterMainViewControllerListener(MainViewControllerListener* listener)
{
    // Asked once: a listener that later answers other callbacks has to register again.
    const int answers = listener->Answers();
    for (const auto& entry : kMainViewNotifications)
    {
        if (answers & entry.callback)
        {
            // The observer holds the bare listener pointer, so the listener must unregister before
            // it is destroyed. Passing it as the last argument as well lets the removal find it.
            const MainViewControllerListener::Callback callback = entry.callback;
            NotificationCenter::Default().AddObserver(
                entry.name, nullptr, [listener, callback](const Notification&) { listener->OnMainView(callback); }, listener);
        }
    }
}

void UnregisterMainViewControllerListener(MainViewControllerListener* listener)
{
    // Goes through all four names rather than asking Answers(), so the removal does not depend on
    // what the listener answers by now.
    for (const auto& entry : kMainViewNotifications)
        NotificationCenter::Default().RemoveObserversOf(listener, entry.name);
}
