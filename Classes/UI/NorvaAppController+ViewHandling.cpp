// The application controller's view hierarchy and orientation handling.
#include "Classes/NorvaAppController.h"

#include "Classes/InfoPlist.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/SplashScreen.h"
#include "Classes/UI/NorvaView.h"
#include "Classes/UI/ViewController.h"
#include "Platform/App/Application.h"
#include <cstdlib>

// Builds the window's view tree, swaps root controllers when the orientation changes, and moves
// from the splash screen to the running game. The view and window must exist before the hierarchy
// is built, and showGameUI follows once the engine can draw a frame. Orientation changes meet in
// transitionToViewController, which hands the same root view to a new controller instead of
// building a new view. The requested orientation decides the kind of controller: 5 means
// autorotation, 1 to 4 a fixed orientation.
void NorvaAppController::createViewHierarchy()
{
    if (_norvaView == nullptr)
        ShellAssertionFailed("_norvaView should be inited at this point", "Classes/UI/NorvaAppController+ViewHandling", 68);
    if (_window == nullptr)
        ShellAssertionFailed("_window should be inited at this point", "Classes/UI/NorvaAppController+ViewHandling", 69);
    createViewHierarchyImpl();
    if (_rootView == nullptr)
        ShellAssertionFailed("createViewHierarchyImpl must assign _rootView", "Classes/UI/NorvaAppController+ViewHandling", 72);
    if (!_rootController)
        ShellAssertionFailed("createViewHierarchyImpl must assign _rootController", "Classes/UI/NorvaAppController+ViewHandling",
                             73);
    _rootView->setContentScaleFactor(GetScreenScale(*m_Screen));
    _rootView->setAutoresizingMask(18);
    _rootController->setWantsFullScreenLayout(true);
    _rootController->setView(_rootView);
    // The root controller may be of another class, since createViewHierarchyImpl only has to
    // assign some ViewController; the view is passed on only where the class can take it.
    if (NorvaViewControllerBase* base = dynamic_cast<NorvaViewControllerBase*>(_rootController.get()))
        base->assignNorvaView(_norvaView);
    _window->makeKeyAndVisible();
    // Stays off through the splash screen and the first orientation change; showGameUI turns it on
    // again as its last step.
    SetViewAnimationsEnabled(false);
    ShowSplashScreen(_window);
    const std::string style = GetInfoPlistString("Norva_LoadingActivityIndicatorStyle");
    // A missing key gives -1, which keeps it apart from a style of 0 written in the property list.
    ShowActivityIndicator(SplashScreen::Instance(),
                          HasInfoPlistKey("Norva_LoadingActivityIndicatorStyle") ? std::atoi(style.c_str()) : -1);
    PresentSplashScreen(_norvaView->layer(), GetMainEAGLContext());
}

// Here the engine view is itself the root view. createViewHierarchy asserts that both members are
// set afterwards, so a replacement must set both.
void NorvaAppController::createViewHierarchyImpl()
{
    _rootView = _norvaView;
    _rootController.reset(createRootViewController());
}

void NorvaAppController::releaseViewHierarchy()
{
    HideActivityIndicator();
    HideSplashScreen();
}

NorvaView* NorvaAppController::initNorvaView()
{
    _norvaView = initNorvaViewImpl();
    _norvaView->setContentScaleFactor(GetScreenScale(*m_Screen));
    _norvaView->setAutoresizingMask(18);
    return _norvaView;
}

NorvaView* NorvaAppController::initNorvaViewImpl() { return NorvaView::initFromMainScreen(*m_Screen); }

ViewController* NorvaAppController::createRootViewController()
{
    const int requested = GetRequestedOrientation();
    // Before iOS 8 a fixed orientation gets the autorotating controller too; the
    // single-orientation classes are used from iOS 8 on.
    if (!g_iOS80OrLater || requested == 5)
        return createAutorotatingNorvaViewController();
    return createNorvaViewControllerForOrientation(requested);
}

ViewController* NorvaAppController::createAutorotatingNorvaViewController()
{
    NorvaDefaultViewController* controller = new NorvaDefaultViewController();
    // It starts in the interface orientation the application shows now.
    controller->setInterfaceOrientation(ShellApplication::Shared().statusBarOrientation());
    controller->assignNorvaView(_norvaView);
    return controller;
}

// Takes 1 to 4 only; createRootViewController sends 5 to the autorotating controller before it
// gets here.
ViewController* NorvaAppController::createNorvaViewControllerForOrientation(int orientation)
{
    NorvaViewControllerBase* controller = nullptr;
    switch (orientation)
    {
    case 1:
        controller = new NorvaPortraitOnlyViewController();
        break;
    case 2:
        controller = new NorvaPortraitUpsideDownOnlyViewController();
        break;
    case 3:
        controller = new NorvaLandscapeLeftOnlyViewController();
        break;
    case 4:
        controller = new NorvaLandscapeRightOnlyViewController();
        break;
    default:
        ShellAssertionFailed("bad ScreenOrientation provided", "Classes/UI/NorvaAppController+ViewHandling", __LINE__);
    }
    controller->setInterfaceOrientation(orientation);
    controller->assignNorvaView(_norvaView);
    return controller;
}

// Takes ownership of the controller, which must have been allocated with new and not be owned
// elsewhere.
void NorvaAppController::transitionToViewController(ViewController* controller)
{
    // Detached from the old controller first, because UIKit expects a view to belong to one view
    // controller at a time.
    if (_rootController)
        _rootController->setView(nullptr);
    controller->setView(_rootView);
    // The window lets go of the old controller only once the new one is its root.
    std::unique_ptr<ViewController> old = std::move(_rootController);
    _rootController.reset(controller);
    if (_window)
        _window->setRootViewController(controller);
    // Lays the view out at once under its new controller; the old controller is destroyed when the
    // function returns.
    if (_rootView)
        _rootView->layoutSubviews();
}

void NorvaAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // This replaces the root controller, so the lines below read _rootController again instead of
    // keeping an earlier pointer.
    updateOrientationFromController(_rootController.get());
    // Comes after the orientation change, so that the surface is made for the view as it now
    // stands.
    _norvaView->recreateGLESSurface();
    _window->addSubview(_rootView);
    _window->setRootViewController(_rootController.get());
    _window->bringSubviewToFront(_rootView);
    // Set only after the orientation change above, so that orientNorva does not try to finish a
    // graphics frame before the first one has been started.
    g_EngineStarted = true;
    // One frame is drawn without being presented before repaint, with animations still off.
    RunOneFrameWithoutPresent();
    repaint();
    SetViewAnimationsEnabled(true);
}

void NorvaAppController::checkOrientationRequest()
{
    const int requested = GetRequestedOrientation();
    if (requested != 5)
    {
        // Skips the work when the content already has this orientation, so repeated checks with an
        // unchanged request do not build a new controller each time.
        if (_norvaView && requested != _norvaView->contentOrientation())
            orientNorva(requested);
        // Forgets the autorotation set-up, so that a later return to 5 builds a new autorotating
        // controller. While 5 stays requested, the flag keeps the branch below to a single run.
        g_AutorotationApplied = false;
    }
    else if (!g_AutorotationApplied)
    {
        transitionToViewController(createRootViewController());
        // Asked for only after the new controller is in place, since the root controller decides
        // which orientations are allowed.
        AttemptRotationToDeviceOrientation();
        g_AutorotationApplied = true;
    }
}

void NorvaAppController::orientNorva(int orientation)
{
    // The frame in progress is finished before the view starts to rotate under it.
    if (g_EngineStarted)
        FinishGraphicsFrame();
    onForcedOrientation(orientation);
    ShellApplication::Shared().setStatusBarOrientation(ConvertToEngineOrientationNoMask(orientation));
}

// The controller swap lies between the two view calls so that the view can prepare for the new
// orientation and complete the change after its new layout.
void NorvaAppController::onForcedOrientation(int orientation)
{
    _norvaView->willRotateTo(orientation);
    transitionToViewController(createRootViewController());
    _norvaView->didRotate();
}

void NorvaAppController::updateOrientationFromController(ViewController* controller)
{
    // Without a controller, orientation 1 is the starting value.
    const int orientation = ConvertToEngineOrientation(controller ? controller->interfaceOrientation() : 1);
    // The plugin delegate is told before orientNorva changes the view, and only if it answers to
    // this call.
    if (_renderDelegate && _renderDelegate->RespondsTo(kRenderDelegateOnOrientationChange))
        _renderDelegate->onOrientationChange(orientation);
    orientNorva(orientation);
}
