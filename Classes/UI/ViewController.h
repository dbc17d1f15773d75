// View controllers: the root controller hosting the engine view, four that lock
// one orientation, and the main view's appearance notifications.
#pragma once

#include "Classes/UI/View.h"

class NorvaView;

class ViewController
{
public:
    virtual ~ViewController();
    View* view() const { return m_View; }
    void setView(View* view) { m_View = view; }
    int interfaceOrientation() const { return m_InterfaceOrientation; }
    void setInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }
    void setWantsFullScreenLayout(bool) {}
    // Orientation mask: 2 portrait, 4 upside down, 8 and 16 the landscapes; 30 all.
    virtual int supportedInterfaceOrientations() const { return 30; }
    virtual bool shouldAutorotate() const { return true; }

    // Called around a rotation of the interface (orientations 1-4).
    virtual void willRotateToInterfaceOrientation(int orientation, double duration) {}
    virtual void didRotateFromInterfaceOrientation(int previous) {}
    // Called as the controller's view comes onto and leaves a visible window.
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // Shows controller over this one (this one's view leaves the screen, the
    // presented one's comes on), and takes it away again. One at a time: a second
    // presentation while one is shown is ignored. The presented controller is not owned.
    void presentViewController(ViewController* controller, bool animated);
    void dismissViewController(bool animated);
    ViewController* presentedViewController() const { return m_Presented; }

private:
    friend class ShellWindow;
    ViewController* m_Presented = nullptr;
    View* m_View = nullptr;
    int m_InterfaceOrientation = 1;
    ShellWindow* m_RootOf = nullptr; // the window this controller is the root of
};

class NorvaViewControllerBase : public ViewController
{
public:
    void assignNorvaView(NorvaView* view) { _norvaView = view; }
    NorvaView* norvaView() const { return _norvaView; }
    bool prefersStatusBarHidden() const;
    int preferredStatusBarStyle() const;

    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int previous) override;
    void viewDidDisappear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillAppear(bool animated) override;

private:
    NorvaView* _norvaView = nullptr;
};

// Leaves rotation to the platform, within what the engine asks for: its
// requested orientation, or the allowed ones under automatic rotation.
class NorvaDefaultViewController : public NorvaViewControllerBase
{
public:
    int supportedInterfaceOrientations() const override;
};

// The run-time orientation answers: the mask for a requested orientation (5:
// automatic rotation within allowedMask, bits 1 portrait, 2 upside down, 4
// landscape left, 8 landscape right), and whether an interface orientation may be taken.
int SupportedInterfaceOrientationsFor(int requestedOrientation, int allowedMask);
bool ShouldAutorotateToInterfaceOrientation(int interfaceOrientation, int requestedOrientation, int allowedMask);

// Answers its one orientation's mask bit.
template<int Mask>
class NorvaOrientationLockedViewController : public NorvaViewControllerBase
{
public:
    int supportedInterfaceOrientations() const override { return Mask; }
};
class NorvaPortraitOnlyViewController : public NorvaOrientationLockedViewController<2>
{
};
class NorvaPortraitUpsideDownOnlyViewController : public NorvaOrientationLockedViewController<4>
{
};
class NorvaLandscapeLeftOnlyViewController : public NorvaOrientationLockedViewController<8>
{
};
class NorvaLandscapeRightOnlyViewController : public NorvaOrientationLockedViewController<16>
{
};

// The main view's appearance listeners; each callback is optional.
class MainViewControllerListener
{
public:
    virtual ~MainViewControllerListener() {}
    enum Callback
    {
        kViewDidDisappear = 1,
        kViewWillDisappear = 2,
        kViewDidAppear = 4,
        kViewWillAppear = 8
    };
    virtual int Answers() const = 0;
    virtual void OnMainView(Callback callback) = 0;
};
void RegisterMainViewControllerListener(MainViewControllerListener* listener);
void UnregisterMainViewControllerListener(MainViewControllerListener* listener);

// What the platform does when the device turns or a rotation is attempted: the
// window's root controller rotates to the interface orientation (1-4) when the
// application and the controller support it and the controller autorotates
// (will-rotate, bounds of its view turned, did-rotate). True when it rotated.
bool RotateWindowToInterfaceOrientation(ShellWindow* window, int orientation);
// Follows the device's orientation sensor: rotates the key window (installed once).
void InstallDeviceOrientationFollower();
// Rotates the key window to the device's orientation when it answers.
void AttemptRotationToDeviceOrientation();

// Whether animations run (the platform's view animation switch).
bool AreViewAnimationsEnabled();
void SetViewAnimationsEnabled(bool enabled);
