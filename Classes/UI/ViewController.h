// View controllers: the root controller hosting the engine view, four that lock
// one orientation, and the main view's appearance notifications.
#pragma once

#include "Classes/UI/View.h"

class NorvaView;

class ViewController
{
public:
    virtual ~ViewController() {}
    View* view() const { return m_View; }
    void setView(View* view) { m_View = view; }
    int interfaceOrientation() const { return m_InterfaceOrientation; }
    void setInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }
    void setWantsFullScreenLayout(bool) {}
    // Orientation mask: 2 portrait, 4 upside down, 8 and 16 the landscapes; 30 all.
    virtual int supportedInterfaceOrientations() const { return 30; }
    virtual bool shouldAutorotate() const { return true; }

private:
    View* m_View = nullptr;
    int m_InterfaceOrientation = 1;
};

class NorvaViewControllerBase : public ViewController
{
public:
    void assignNorvaView(NorvaView* view) { _norvaView = view; }
    NorvaView* norvaView() const { return _norvaView; }
    bool prefersStatusBarHidden() const;
    int preferredStatusBarStyle() const;

    void willRotateToInterfaceOrientation(int orientation, double duration);
    void didRotateFromInterfaceOrientation(int previous);
    void viewDidDisappear(bool animated);
    void viewWillDisappear(bool animated);
    void viewDidAppear(bool animated);
    void viewWillAppear(bool animated);

private:
    NorvaView* _norvaView = nullptr;
};

class NorvaDefaultViewController : public NorvaViewControllerBase
{
};

// Answers its one orientation's mask bit.
template <int Mask> class NorvaOrientationLockedViewController : public NorvaViewControllerBase
{
public:
    int supportedInterfaceOrientations() const override { return Mask; }
};
class NorvaPortraitOnlyViewController : public NorvaOrientationLockedViewController<2> {};
class NorvaPortraitUpsideDownOnlyViewController : public NorvaOrientationLockedViewController<4> {};
class NorvaLandscapeLeftOnlyViewController : public NorvaOrientationLockedViewController<8> {};
class NorvaLandscapeRightOnlyViewController : public NorvaOrientationLockedViewController<16> {};

// The main view's appearance listeners; each callback is optional.
class MainViewControllerListener
{
public:
    virtual ~MainViewControllerListener() {}
    enum Callback { kViewDidDisappear = 1, kViewWillDisappear = 2, kViewDidAppear = 4, kViewWillAppear = 8 };
    virtual int Answers() const = 0;
    virtual void OnMainView(Callback callback) = 0;
};
void RegisterMainViewControllerListener(MainViewControllerListener* listener);
void UnregisterMainViewControllerListener(MainViewControllerListener* listener);

// Whether animations run (the platform's view animation switch).
bool AreViewAnimationsEnabled();
void SetViewAnimationsEnabled(bool enabled);
