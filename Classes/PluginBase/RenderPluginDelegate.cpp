// Render plug-in delegates and life-cycle listeners.
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include "Platform/App/NotificationCenter.h"

namespace
{
// Connects render plug-in delegates to the application's life cycle and passes display callbacks
// on to groups of them. When the main display is inited, a delegate stores the surface and is
// registered for the notifications in this table that its LifeCycleCallbacks mask names; its
// destructor removes them again. The array delegate forwards each display callback to the elements
// that answer it, in array order.
const struct
{
    RenderPluginDelegate::LifeCycle event;
    const char* name;
} kLifeCycleNotifications[] = {
    {RenderPluginDelegate::kDidFinishLaunching, "UIApplicationDidFinishLaunchingNotification"},
    {RenderPluginDelegate::kDidBecomeActive, "UIApplicationDidBecomeActiveNotification"},
    {RenderPluginDelegate::kWillResignActive, "UIApplicationWillResignActiveNotification"},
    {RenderPluginDelegate::kDidEnterBackground, "UIApplicationDidEnterBackgroundNotification"},
    {RenderPluginDelegate::kWillEnterForeground, "UIApplicationWillEnterForegroundNotification"},
    {RenderPluginDelegate::kWillTerminate, "UIApplicationWillTerminateNotification"},
};
}

// The observers hold a raw pointer to this object, so they must be gone before it is. This also
// covers a delegate that never registered.
RenderPluginDelegate::~RenderPluginDelegate() { UnregisterLifeCycleListener(this); }

void RenderPluginDelegate::mainDisplayInited(NorvaDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    RegisterLifeCycleListener(this);
}

void RegisterLifeCycleListener(RenderPluginDelegate* listener)
{
    // The mask is read once, so a later change to what LifeCycleCallbacks returns has no effect on
    // the observers already added. A mask of 34 (2 + 32) adds two: did become active and will
    // terminate.
    const int answered = listener->LifeCycleCallbacks();
    for (const auto& entry : kLifeCycleNotifications)
    {
        if (answered & entry.event)
        {
            const RenderPluginDelegate::LifeCycle event = entry.event;
            // The listener is passed a second time as the observer's owner, the key by which
            // RemoveObserversOf finds it.
            NotificationCenter::Default().AddObserver(
                entry.name, nullptr, [listener, event](const Notification&) { listener->onLifeCycle(event); }, listener);
        }
    }
}

void UnregisterLifeCycleListener(RenderPluginDelegate* listener) { NotificationCenter::Default().RemoveObserversOf(listener); }

template<class F>
void RenderPluginArrayDelegate::callSelectorOnArray(RenderDelegateCallback callback, F call)
{
    // Null entries are skipped. A callback must not add or remove elements of delegateArray, as
    // that would invalidate the iterators of this loop.
    for (RenderPluginDelegate* element : delegateArray)
        if (element && element->RespondsTo(callback))
            call(element);
}

void RenderPluginArrayDelegate::mainDisplayInited(NorvaDisplaySurfaceBase* surface)
{
    // The base call keeps the surface for the array itself. The elements then each store it and
    // register on their own, without a RespondsTo check, since this callback is not among the
    // optional bits.
    RenderPluginDelegate::mainDisplayInited(surface);
    for (RenderPluginDelegate* element : delegateArray)
        if (element)
            element->mainDisplayInited(surface);
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // The elements share one params pointer, so a change made by one is seen by those after it.
    callSelectorOnArray(kRenderDelegateOnBeforeSurfaceRecreate,
                        [params](RenderPluginDelegate* d) { d->onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    callSelectorOnArray(kRenderDelegateOnAfterSurfaceRecreate,
                        [](RenderPluginDelegate* d) { d->onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onOrientationChange(int orientation)
{
    callSelectorOnArray(kRenderDelegateOnOrientationChange,
                        [orientation](RenderPluginDelegate* d) { d->onOrientationChange(orientation); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    callSelectorOnArray(kRenderDelegateOnFrameResolved, [](RenderPluginDelegate* d) { d->onFrameResolved(); });
}

void RenderPluginArrayDelegate::onDidBecomeActive()
{
    callSelectorOnArray(kRenderDelegateDidBecomeActive, [](RenderPluginDelegate* d) { d->onDidBecomeActive(); });
}

void RenderPluginArrayDelegate::onWillResignActive()
{
    callSelectorOnArray(kRenderDelegateWillResignActive, [](RenderPluginDelegate* d) { d->onWillResignActive(); });
}

void RenderPluginArrayDelegate::onDidReceiveMemoryWarning()
{
    callSelectorOnArray(kRenderDelegateDidReceiveMemoryWarning, [](RenderPluginDelegate* d) { d->onDidReceiveMemoryWarning(); });
}

void RenderPluginArrayDelegate::onWillTerminate()
{
    callSelectorOnArray(kRenderDelegateWillTerminate, [](RenderPluginDelegate* d) { d->onWillTerminate(); });
}
