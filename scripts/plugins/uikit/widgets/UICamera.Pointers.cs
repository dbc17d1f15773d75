// The event camera's pointers: one record per touch, mouse button and the
// confirm keys, the press, drag and release state machine they step through,
// the frame's touch and mouse readers and the frame driver of the whole event
// system, which only the event owner runs.
using System;
using System.Collections.Generic;
using NorvaEngine;

public partial class UICamera
{
    public class MouseOrTouch
    {
        public Camera pressCamera;
        public GameObject previousTarget;
        public GameObject currentTarget;
        public GameObject pressTarget;
        public GameObject dragTarget;
        public Vector2 position;
        public Vector2 previousPosition;
        public Vector2 moveDelta;
        public Vector2 totalMove;
        public float lastClickTime;
        public UIClickMode clickMode = UIClickMode.Always;
        public bool isNewTouch = true;
        public bool pressActive;
        public bool dragActive;
    }

    // The event context: valid while a message is being delivered.
    public static UICamera activeEventCamera;
    public static UIInputScheme activeScheme = UIInputScheme.MouseInput;
    public static int activePointerId = -1;
    public static int activeKey;
    public static MouseOrTouch activePointer;
    public static Vector2 lastPointerPosition;
    public static readonly MouseOrTouch[] mousePointers = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static readonly MouseOrTouch padPointer = new MouseOrTouch();
    public static readonly Dictionary<int, MouseOrTouch> touchPointers = new Dictionary<int, MouseOrTouch>();
    public static bool dragNotifying;
    public static Action customInputHook;

    const int PadPointerId = -100;
    const int FirstMouseKey = 323;
    const float DoubleClickTime = 0.35f;
    const float MouseCastInterval = 0.02f;
    static readonly List<int> releasedIds = new List<int>();

    public static MouseOrTouch GetTouchPointer(int id)
    {
        if (id < 0)
            return mousePointers[-id - 1];
        MouseOrTouch t;
        if (!touchPointers.TryGetValue(id, out t))
        {
            t = new MouseOrTouch();
            touchPointers.Add(id, t);
        }
        return t;
    }

    public static void ForgetTouchPointer(int id) { touchPointers.Remove(id); }

    public static MouseOrTouch GetMousePointer(int button) { return mousePointers[button]; }

    public static bool IsObjectPressed(GameObject obj)
    {
        foreach (MouseOrTouch t in touchPointers.Values)
            if (t.pressTarget == obj)
                return true;
        for (int i = 0; i < mousePointers.Length; ++i)
            if (mousePointers[i].pressTarget == obj)
                return true;
        return padPointer.pressTarget == obj;
    }

    public static int CountPressedPointers()
    {
        int n = 0;
        foreach (MouseOrTouch t in touchPointers.Values)
            if (t.pressTarget != null)
                ++n;
        for (int i = 0; i < mousePointers.Length; ++i)
            if (mousePointers[i].pressTarget != null)
                ++n;
        return padPointer.pressTarget != null ? n + 1 : n;
    }

    public static int CountDraggingPointers()
    {
        int n = 0;
        foreach (MouseOrTouch t in touchPointers.Values)
            if (t.dragTarget != null)
                ++n;
        for (int i = 0; i < mousePointers.Length; ++i)
            if (mousePointers[i].dragTarget != null)
                ++n;
        return padPointer.dragTarget != null ? n + 1 : n;
    }

    // The camera whose distances and tooltip the current step uses.
    static UICamera StepOwner() { return activeEventCamera != null ? activeEventCamera : GetEventOwner(); }

    static void HideTooltip()
    {
        UICamera owner = StepOwner();
        if (owner != null && owner.tooltipObject != null)
            owner.SetTooltipVisible(false);
    }

    static void SendDragEvent(GameObject obj, string message, object argument)
    {
        dragNotifying = true;
        try
        {
            SendEvent(obj, message, argument);
        }
        finally
        {
            dragNotifying = false;
        }
    }

    // One step of the active pointer: press, then movement, then release.
    public static void AdvancePointer(bool pressed, bool released)
    {
        MouseOrTouch t = activePointer;
        UIInputScheme scheme0 = activeScheme;
        UICamera owner = StepOwner();
        bool mouse = activeScheme == UIInputScheme.MouseInput;
        float drag = owner == null ? (mouse ? 4f : 40f) : (mouse ? owner.mouseDragDistance : owner.touchDragDistance);
        float click = owner == null ? (mouse ? 10f : 40f) : (mouse ? owner.mouseClickDistance : owner.touchClickDistance);

        if (pressed)
        {
            HideTooltip();
            t.pressActive = true;
            SendEvent(t.pressTarget, UIKitTexts.PressMessage, false);
            t.pressTarget = t.currentTarget;
            t.dragTarget = t.currentTarget;
            t.clickMode = UIClickMode.WithinTolerance;
            t.totalMove = Vector2.zero;
            t.dragActive = false;
            SendEvent(t.pressTarget, UIKitTexts.PressMessage, true);
            if (t.pressTarget != focusedObject)
            {
                HideTooltip();
                activeScheme = UIInputScheme.TouchInput;
                Select(t.pressTarget);
            }
        }
        else if (t.pressTarget != null && (t.moveDelta != Vector2.zero || t.currentTarget != t.previousTarget))
            AdvanceDrag(t, drag, click);

        if (released)
            Release(t, scheme0, drag);
    }

    static void AdvanceDrag(MouseOrTouch t, float drag, float click)
    {
        t.totalMove += t.moveDelta;
        float moved = t.totalMove.sqrMagnitude;
        bool justStarted = false;
        if (!t.dragActive && t.previousTarget != t.currentTarget)
        {
            // Crossing onto another object starts the drag before the distance is reached.
            t.dragActive = true;
            t.moveDelta = t.totalMove;
            SendDragEvent(t.dragTarget, UIKitTexts.DragStartMessage, null);
            SendDragEvent(t.previousTarget, UIKitTexts.DragOverMessage, t.dragTarget);
        }
        else if (!t.dragActive && moved > drag * drag)
        {
            justStarted = true;
            t.dragActive = true;
            t.moveDelta = t.totalMove;
        }
        if (!t.dragActive)
            return;
        HideTooltip();
        bool wasOff = t.clickMode == UIClickMode.Off;
        if (justStarted)
        {
            SendDragEvent(t.dragTarget, UIKitTexts.DragStartMessage, null);
            SendDragEvent(t.currentTarget, UIKitTexts.DragOverMessage, t.dragTarget);
        }
        else if (t.previousTarget != t.currentTarget)
        {
            SendDragEvent(t.previousTarget, UIKitTexts.DragOutMessage, t.dragTarget);
            SendDragEvent(t.currentTarget, UIKitTexts.DragOverMessage, t.dragTarget);
        }
        SendDragEvent(t.dragTarget, UIKitTexts.DragMessage, t.moveDelta);
        t.previousTarget = t.currentTarget;
        // A handler cannot turn clicks back on in the middle of a drag.
        if (wasOff)
            t.clickMode = UIClickMode.Off;
        else if (t.clickMode == UIClickMode.WithinTolerance && moved > click * click)
            t.clickMode = UIClickMode.Off;
    }

    static void Release(MouseOrTouch t, UIInputScheme scheme0, float drag)
    {
        t.pressActive = false;
        HideTooltip();
        if (t.pressTarget != null)
        {
            if (t.dragActive)
            {
                SendDragEvent(t.previousTarget, UIKitTexts.DragOutMessage, t.dragTarget);
                SendDragEvent(t.dragTarget, UIKitTexts.DragEndMessage, null);
            }
            SendEvent(t.pressTarget, UIKitTexts.PressMessage, false);
            if (scheme0 == UIInputScheme.MouseInput)
                SendEvent(t.currentTarget, UIKitTexts.HoverMessage, true);
            hoverObject = t.currentTarget;
            if (t.dragTarget == t.currentTarget ||
                (activeScheme != UIInputScheme.PadInput && t.clickMode != UIClickMode.Off && t.totalMove.sqrMagnitude < drag * drag))
            {
                pendingFocus = null;
                if (t.pressTarget != focusedObject)
                {
                    focusedObject = t.pressTarget;
                    SendEvent(focusedObject, UIKitTexts.SelectMessage, true);
                }
                else
                    focusedObject = t.pressTarget;
                if (t.clickMode != UIClickMode.Off && t.pressTarget == t.currentTarget)
                {
                    float now = UIClock.Time();
                    SendEvent(t.pressTarget, UIKitTexts.ClickMessage, null);
                    if (now < t.lastClickTime + DoubleClickTime)
                        SendEvent(t.pressTarget, UIKitTexts.DoubleClickMessage, null);
                    t.lastClickTime = now;
                }
            }
            else if (t.dragActive)
                SendEvent(t.currentTarget, UIKitTexts.DropMessage, t.dragTarget);
        }
        t.dragActive = false;
        t.pressTarget = null;
        t.dragTarget = null;
    }

    // What lies under p, else the miss target, else the mirror target.
    static void UpdateHit(Vector2 p)
    {
        if (!CastScreenPoint(p))
            lastHitObject = rayMissTarget;
        if (lastHitObject == null)
            lastHitObject = mirrorTarget;
    }

    public void PollTouches()
    {
        activeScheme = UIInputScheme.TouchInput;
        int count = Input.touchCount;
        for (int i = 0; i < count; ++i)
        {
            Touch touch = Input.GetTouch(i);
            activePointerId = multiTouch ? touch.fingerId : 1;
            MouseOrTouch t = GetTouchPointer(activePointerId);
            activePointer = t;
            bool pressed = touch.phase == TouchPhase.Began || t.isNewTouch;
            bool released = touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled;
            t.isNewTouch = false;
            t.moveDelta = pressed ? Vector2.zero : touch.position - t.position;
            t.position = touch.position;
            UpdateHit(t.position);
            t.previousTarget = t.currentTarget;
            t.currentTarget = lastHitObject;
            lastPointerPosition = t.position;
            if (pressed)
                t.pressCamera = activeCamera;
            else if (t.pressTarget != null)
                activeCamera = t.pressCamera;
            // A multi-tap's release reports a double click.
            if (touch.tapCount > 1)
                t.lastClickTime = UIClock.Time();
            AdvancePointer(pressed, released);
            if (released)
                ForgetTouchPointer(activePointerId);
            t.previousTarget = null;
            activePointer = null;
            if (!multiTouch)
                break;
        }
        if (count == 0 && acceptMouse)
            PollMouse();
    }

    public void PollMouse()
    {
        float now = UIClock.Time();
        MouseOrTouch m0 = mousePointers[0];
        Vector3 mouse = Input.mousePosition;
        lastPointerPosition = new Vector2(mouse.x, mouse.y);
        m0.moveDelta = lastPointerPosition - m0.position;
        m0.position = lastPointerPosition;
        float moved = m0.moveDelta.sqrMagnitude;
        for (int i = 1; i < 3; ++i)
        {
            mousePointers[i].position = m0.position;
            mousePointers[i].moveDelta = m0.moveDelta;
        }

        bool justPressed = false;
        bool anyHeld = false;
        for (int n = 0; n < 3; ++n)
        {
            if (Input.GetMouseButtonDown(n))
            {
                activeScheme = UIInputScheme.MouseInput;
                justPressed = true;
                anyHeld = true;
            }
            else if (Input.GetMouseButton(n))
            {
                activeScheme = UIInputScheme.MouseInput;
                anyHeld = true;
            }
        }

        // A resting mouse is searched at most every MouseCastInterval.
        if (anyHeld || moved > 0.001f || now > nextMouseCastTime)
        {
            nextMouseCastTime = now + MouseCastInterval;
            UpdateHit(lastPointerPosition);
            for (int i = 0; i < 3; ++i)
                mousePointers[i].currentTarget = lastHitObject;
        }

        bool changed = m0.previousTarget != m0.currentTarget;
        if (changed)
            activeScheme = UIInputScheme.MouseInput;

        if (anyHeld)
            tooltipDueTime = 0f;
        else if (moved > 0.001f && (!holdTooltipOnMove || changed))
        {
            if (tooltipDueTime != 0f)
                tooltipDueTime = now + tooltipWait;
            else if (tooltipObject != null)
                SetTooltipVisible(false);
        }

        if ((justPressed || !anyHeld) && hoverObject != null && changed)
        {
            activeScheme = UIInputScheme.MouseInput;
            if (tooltipObject != null)
                SetTooltipVisible(false);
            SendEvent(hoverObject, UIKitTexts.HoverMessage, false);
            hoverObject = null;
        }

        for (int n = 0; n < 3; ++n)
        {
            bool down = Input.GetMouseButtonDown(n);
            bool up = Input.GetMouseButtonUp(n);
            if (down || up)
                activeScheme = UIInputScheme.MouseInput;
            activePointer = mousePointers[n];
            activePointerId = -1 - n;
            activeKey = FirstMouseKey + n;
            if (down)
                activePointer.pressCamera = activeCamera;
            else if (activePointer.pressTarget != null)
                activeCamera = activePointer.pressCamera;
            AdvancePointer(down, up);
            activeKey = 0;
        }
        activePointer = null;

        if (!anyHeld && changed)
        {
            activeScheme = UIInputScheme.MouseInput;
            tooltipDueTime = now + tooltipWait;
            hoverObject = m0.currentTarget;
            SendEvent(hoverObject, UIKitTexts.HoverMessage, true);
        }

        m0.previousTarget = m0.currentTarget;
        for (int i = 1; i < 3; ++i)
            mousePointers[i].previousTarget = m0.currentTarget;
    }

    // Mouse button 0 as touch 1; no frame driver uses it.
    public void PollMouseAsTouch()
    {
        bool down = Input.GetMouseButtonDown(0);
        bool up = Input.GetMouseButtonUp(0);
        if (!down && !up && !Input.GetMouseButton(0))
            return;
        activePointerId = 1;
        MouseOrTouch t = mousePointers[0];
        activePointer = t;
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        t.isNewTouch = down;
        t.moveDelta = down ? Vector2.zero : position - t.position;
        t.position = position;
        UpdateHit(t.position);
        t.previousTarget = t.currentTarget;
        t.currentTarget = lastHitObject;
        lastPointerPosition = t.position;
        if (down)
            t.pressCamera = activeCamera;
        else if (t.pressTarget != null)
            activeCamera = t.pressCamera;
        AdvancePointer(down, up);
        if (up)
            ForgetTouchPointer(1);
        t.previousTarget = null;
        activePointer = null;
    }

    // Every held press ends without a click.
    public void ReleaseAllPointers()
    {
        MouseOrTouch kept = activePointer;
        if (acceptTouch)
        {
            releasedIds.Clear();
            foreach (KeyValuePair<int, MouseOrTouch> entry in touchPointers)
                if (entry.Value.pressTarget != null)
                    releasedIds.Add(entry.Key);
            for (int i = 0; i < releasedIds.Count; ++i)
            {
                MouseOrTouch t = touchPointers[releasedIds[i]];
                activePointer = t;
                activePointerId = releasedIds[i];
                activeScheme = UIInputScheme.TouchInput;
                t.clickMode = UIClickMode.Off;
                AdvancePointer(false, true);
            }
            for (int i = 0; i < releasedIds.Count; ++i)
                ForgetTouchPointer(releasedIds[i]);
        }
        if (acceptMouse)
        {
            for (int n = 0; n < 3; ++n)
            {
                if (mousePointers[n].pressTarget == null)
                    continue;
                activePointer = mousePointers[n];
                activePointerId = -1 - n;
                activeKey = FirstMouseKey + n;
                activeScheme = UIInputScheme.MouseInput;
                activePointer.clickMode = UIClickMode.Off;
                AdvancePointer(false, true);
            }
        }
        if (acceptPad && padPointer.pressTarget != null)
        {
            activePointer = padPointer;
            activePointerId = PadPointerId;
            activeScheme = UIInputScheme.PadInput;
            padPointer.previousTarget = padPointer.currentTarget;
            padPointer.currentTarget = focusedObject;
            padPointer.clickMode = UIClickMode.Off;
            AdvancePointer(false, true);
            padPointer.previousTarget = null;
        }
        activePointer = kept;
    }

    void InitializeMousePointers()
    {
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        mousePointers[0].position = position;
        for (int i = 1; i < 3; ++i)
        {
            mousePointers[i].position = position;
            mousePointers[i].previousPosition = position;
        }
        lastPointerPosition = position;
    }

    // A paused application loses its held presses, which never see their release.
    protected virtual void OnApplicationPause(bool paused)
    {
        if (paused && IsEventOwner())
            ReleaseAllPointers();
    }

    protected virtual void Update()
    {
        if (!IsEventOwner())
            return;
        activeEventCamera = this;
        try
        {
            if (acceptTouch)
                PollTouches();
            else if (acceptMouse)
                PollMouse();
            if (customInputHook != null)
                customInputHook();
            if (acceptMouse && focusedObject != null)
            {
                if (backKey != 0 && keyDownQuery(backKey))
                    BackOut(backKey);
                else if (backKeyAlt != 0 && keyDownQuery(backKeyAlt))
                    BackOut(backKeyAlt);
            }
            if (focusedObject == null)
                textInputFocused = false;
            if (focusedObject != null)
                PollKeysAndController();
            if (acceptMouse && hoverObject != null)
                ScrollAndTooltips();
        }
        finally
        {
            activeEventCamera = null;
        }
    }

    static void BackOut(int key)
    {
        activeScheme = UIInputScheme.PadInput;
        activeKey = key;
        Select(null);
    }
}
