// View controllers of the engine view.
#include "Classes/UI/ViewController.h"

#include "Classes/EngineHooks.h"
#include "Classes/InfoPlist.h"
#include "Classes/NorvaAppController.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/App/NotificationCenter.h"

namespace
{
bool s_AnimationsEnabled = true;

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
}

bool AreViewAnimationsEnabled() { return s_AnimationsEnabled; }
void SetViewAnimationsEnabled(bool enabled) { s_AnimationsEnabled = enabled; }

bool NorvaViewControllerBase::prefersStatusBarHidden() const { return InfoPlistStatusBarHidden(); }
int NorvaViewControllerBase::preferredStatusBarStyle() const { return InfoPlistStatusBarStyle(); }

void NorvaViewControllerBase::willRotateToInterfaceOrientation(int orientation, double)
{
    SetViewAnimationsEnabled(GetAppDisplaySettings().useOSAutorotation);
    if (_norvaView)
        _norvaView->willRotateTo(ConvertToEngineOrientation(orientation));
    setInterfaceOrientation(orientation);
}

void NorvaViewControllerBase::didRotateFromInterfaceOrientation(int)
{
    if (view())
        view()->layoutSubviews();
    if (_norvaView)
        _norvaView->didRotate();
    SetViewAnimationsEnabled(true);
}

void NorvaViewControllerBase::viewDidDisappear(bool) { PostNotificationFromRootController("kNorvaMainViewDidDisappear"); }
void NorvaViewControllerBase::viewWillDisappear(bool) { PostNotificationFromRootController("kNorvaMainViewWillDisappear"); }
void NorvaViewControllerBase::viewDidAppear(bool) { PostNotificationFromRootController("kNorvaMainViewDidAppear"); }
void NorvaViewControllerBase::viewWillAppear(bool) { PostNotificationFromRootController("kNorvaMainViewWillAppear"); }

void RegisterMainViewControllerListener(MainViewControllerListener* listener)
{
    const int answers = listener->Answers();
    for (const auto& entry : kMainViewNotifications)
    {
        if (answers & entry.callback)
        {
            const MainViewControllerListener::Callback callback = entry.callback;
            NotificationCenter::Default().AddObserver(entry.name, nullptr, [listener, callback](const Notification&) { listener->OnMainView(callback); },
                                                      listener);
        }
    }
}

void UnregisterMainViewControllerListener(MainViewControllerListener* listener)
{
    for (const auto& entry : kMainViewNotifications)
        NotificationCenter::Default().RemoveObserversOf(listener, entry.name);
}
