// The scroll view's touch, wheel and per-frame motion. The view takes no
// touches itself: the drag-to-scroll forwarders on the widgets below it pass
// press, drag and wheel on with the event camera's current touch set. After a
// release the momentum dies away, wheel motion turns into momentum, the
// content springs back into view and the bars fade.
using NorvaEngine;

public partial class UIScrollArea
{
    static void Notify(System.Action callback, UIScrollArea view)
    {
        if (callback == null)
            return;
        try
        {
            callback();
        }
        catch (System.Exception e)
        {
            UIEventHook.LogThrown(e, view);
        }
    }

    public void HandlePress(bool isPressed)
    {
        if (gradualDragStart && isPressed)
        {
            dragStarted = false;
            dragStartOffset = Vector2.zero;
        }
        if (!enabled || !UITools.IsActiveInHierarchy(gameObject))
            return;
        if (!isPressed && draggingTouch == UICamera.activePointerId)
            draggingTouch = NoTouch;
        boundsValid = false;
        shouldMove = CanScroll();
        if (!shouldMove)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            momentum = Vector3.zero;
            wheelAccumulator = 0f;
            StopSpring();
            lastWorldPosition = UICamera.lastHitPoint;
            Transform t = CachedTransform();
            dragPlane = new Plane(t.rotation * Vector3.back, lastWorldPosition);
            Vector2 clip = panel.GetClipOffset();
            panel.SetClipOffset(Mathf.Round(clip.x), Mathf.Round(clip.y));
            Vector3 p = t.localPosition;
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            t.localPosition = p;
            if (!gradualDragStart)
            {
                dragStarted = true;
                dragStartOffset = Vector2.zero;
                Notify(onDragBegin, this);
            }
        }
        else
        {
            if (keepInView && panel.clipping != UIClipping.None)
                ConstrainToView(releaseMotion == ReleaseMotion.None, AllowsHorizontal(), AllowsVertical());
            Notify(onDragEnd, this);
        }
    }

    public void HandleDrag()
    {
        if (!enabled || !UITools.IsActiveInHierarchy(gameObject) || !shouldMove)
            return;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch == null || UICamera.activeCamera == null)
            return;
        if (draggingTouch == NoTouch)
            draggingTouch = UICamera.activePointerId;
        touch.clickMode = UIClickMode.WithinTolerance;
        if (gradualDragStart && !dragStarted)
        {
            dragStarted = true;
            dragStartOffset = touch.totalMove;
            Notify(onDragBegin, this);
        }
        Vector2 screen = gradualDragStart ? touch.position - dragStartOffset : touch.position;
        Ray ray = UICamera.activeCamera.ScreenPointToRay(screen);
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 point = ray.GetPoint(distance);
        Vector3 offset = point - lastWorldPosition;
        lastWorldPosition = point;
        if (offset.x != 0f || offset.y != 0f || offset.z != 0f)
            offset = KeepAllowedAxes(offset);
        if (releaseMotion == ReleaseMotion.None)
            momentum = Vector3.zero;
        else
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * glideStrength), 0.67f);
        if (edgeResistance && releaseMotion == ReleaseMotion.GlideAndSpring)
        {
            Bounds b = GetContentBounds();
            Vector3 pull = panel.GetContainOffset(b.min, b.max);
            if (pull.magnitude > 1f)
            {
                MoveContentByWorld(offset * 0.5f);
                momentum *= 0.5f;
            }
            else
                MoveContentByWorld(offset);
        }
        else
            MoveContentByWorld(offset);
        if (keepInView && panel.clipping != UIClipping.None && releaseMotion != ReleaseMotion.GlideAndSpring)
            ConstrainToView(true, AllowsHorizontal(), AllowsVertical());
    }

    // A world offset with only the permitted axes of the view's local space.
    Vector3 KeepAllowedAxes(Vector3 worldOffset)
    {
        Transform t = CachedTransform();
        Vector3 local = t.InverseTransformDirection(worldOffset);
        switch (axes)
        {
            case Axes.Horizontal: local = new Vector3(local.x, 0f, 0f); break;
            case Axes.Vertical: local = new Vector3(0f, local.y, 0f); break;
            case Axes.Both: local = new Vector3(local.x, local.y, 0f); break;
            default: local = new Vector3(local.x * customAxes.x, local.y * customAxes.y, 0f); break;
        }
        return t.TransformDirection(local);
    }

    public void HandleWheel(float delta)
    {
        if (!enabled || !UITools.IsActiveInHierarchy(gameObject) || wheelFactor == 0f)
            return;
        StopSpring();
        shouldMove = shouldMove || CanScroll();
        if ((wheelAccumulator >= 0f) != (delta >= 0f))
            wheelAccumulator = 0f;
        wheelAccumulator += delta * wheelFactor;
    }

    public virtual void LateUpdate() { StepMotion(); }

    public void StepMotion()
    {
        if (!Application.isPlaying || panel == null)
            return;
        float dt = UIClock.DeltaTime();
        FadeBars(dt);
        if (!shouldMove)
            return;
        if (pressed)
        {
            wheelAccumulator = 0f;
            UIMath.SpringDamp(ref momentum, 9f, dt);
            return;
        }
        if (momentum.magnitude > 0.0001f || wheelAccumulator != 0f)
        {
            if (wheelAccumulator != 0f)
                momentum -= CachedTransform().TransformDirection(WheelDirection(0.05f * wheelAccumulator));
            wheelAccumulator = UIMath.SpringApproach(wheelAccumulator, 0f, 20f, dt);
            Vector3 distance = UIMath.SpringDamp(ref momentum, 9f, dt);
            MoveContentByWorld(distance);
            if (keepInView && panel.clipping != UIClipping.None)
            {
                if (recenterer != null && UITools.IsActiveAndEnabled(recenterer))
                    recenterer.Resnap();
                else
                    ConstrainToView(false, AllowsHorizontal(), AllowsVertical());
            }
            Notify(onGlide, this);
            return;
        }
        wheelAccumulator = 0f;
        momentum = Vector3.zero;
        UIPanelGlide glide = GetComponent<UIPanelGlide>();
        if (glide != null && glide.enabled)
            return;
        shouldMove = false;
        Notify(onRest, this);
    }

    Vector3 WheelDirection(float amount)
    {
        switch (axes)
        {
            case Axes.Horizontal: return new Vector3(amount, 0f, 0f);
            case Axes.Vertical: return new Vector3(0f, amount, 0f);
            case Axes.Both: return new Vector3(amount, amount, 0f);
            default: return new Vector3(amount * customAxes.x, amount * customAxes.y, 0f);
        }
    }

    // Bars fade in within about 1/6 s and out within about 1/3 s.
    void FadeBars(float dt)
    {
        if (barVisibility == BarVisibility.Always || (horizontalBar == null && verticalBar == null))
            return;
        bool showH = false, showV = false;
        if (!(barVisibility == BarVisibility.WhileDragging && draggingTouch == NoTouch && momentum.magnitude <= 0.01f))
        {
            showV = NeedsVerticalScroll();
            showH = NeedsHorizontalScroll();
        }
        FadeBar(horizontalBar, showH, dt);
        FadeBar(verticalBar, showV, dt);
    }

    static void FadeBar(UIValueBar bar, bool show, float dt)
    {
        if (bar == null)
            return;
        float before = bar.GetAlpha();
        float after = Mathf.Clamp01(before + (show ? 6f * dt : -3f * dt));
        if (after != before)
            bar.SetAlpha(after);
    }
}
