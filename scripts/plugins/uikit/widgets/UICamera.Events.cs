// The event camera's messages, sent by name to the objects concerned; the one
// focused object (the selection) with its deferred change; keyboard and
// controller navigation; scrolling and tooltips.
using System;
using System.Collections;
using NorvaEngine;

public partial class UICamera
{
    public static Func<int, bool> keyDownQuery = Input.GetKeyDown;
    public static Func<int, bool> keyUpQuery = Input.GetKeyUp;
    public static Func<int, bool> keyHeldQuery = Input.GetKey;
    public static Func<string, float> axisQuery = Input.GetAxis;
    public static bool tooltipsEnabled = true;
    public static GameObject focusedObject;
    public static GameObject pendingFocus;
    public static UIInputScheme pendingScheme = UIInputScheme.PadInput;
    public static bool textInputFocused;
    public static GameObject hoverObject;
    public static GameObject mirrorTarget;
    static bool sendGuard;
    static float nextAxisEventTime;
    // A selection routine is on its way: later requests collapse into it.
    static bool selectionScheduled;

    const float AxisThreshold = 0.75f;
    const float AxisRepeat = 0.25f;

    // A message sent from inside another message's handler is dropped; a
    // handler that throws is reported and the next message still goes out.
    public static void SendEvent(GameObject obj, string message, object argument)
    {
        if (sendGuard)
            return;
        sendGuard = true;
        try
        {
            if (UITools.IsActiveInHierarchy(obj))
            {
                Deliver(obj, message, argument);
                if (mirrorTarget != null && mirrorTarget != obj)
                    Deliver(mirrorTarget, message, argument);
            }
        }
        finally
        {
            sendGuard = false;
        }
    }

    static void Deliver(GameObject obj, string message, object argument)
    {
        try
        {
            obj.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
        catch (Exception e)
        {
            UIEventHook.LogThrown(e, obj);
        }
    }

    public static GameObject GetSelection() { return focusedObject; }

    public static void Select(GameObject obj) { ScheduleSelection(obj, activeScheme); }

    public static void ScheduleSelection(GameObject obj, UIInputScheme scheme)
    {
        if (selectionScheduled)
        {
            pendingFocus = obj;
            return;
        }
        // A request that found no camera was never scheduled: this one replaces it.
        if (obj == focusedObject)
        {
            pendingFocus = null;
            return;
        }
        pendingFocus = obj;
        pendingScheme = scheme;
        if (eventCameras.count == 0)
            return;
        UICamera c = obj != null ? FindEventCameraForLayer(obj.layer) : eventCameras[0];
        if (c == null)
            return;
        selectionScheduled = true;
        c.StartCoroutine(c.MakeSelectionRoutine());
    }

    public IEnumerator MakeSelectionRoutine() { return ApplySelectionRoutine(); }

    // Resumes at the end of the frame, after the event owner's update that
    // asked for the change.
    IEnumerator ApplySelectionRoutine()
    {
        yield return new WaitForEndOfFrame();
        // Requests made while the old focus hears of its loss still land here.
        SendEvent(focusedObject, UIKitTexts.SelectMessage, false);
        focusedObject = pendingFocus;
        pendingFocus = null;
        selectionScheduled = false;
        if (focusedObject == null)
        {
            textInputFocused = false;
            yield break;
        }
        activeEventCamera = this;
        activeCamera = cameraRef;
        activeScheme = pendingScheme;
        textInputFocused = focusedObject.GetComponent<UITextInput>() != null;
        try
        {
            SendEvent(focusedObject, UIKitTexts.SelectMessage, true);
        }
        finally
        {
            activeEventCamera = null;
        }
    }

    public static bool IsHighlightedObject(GameObject obj)
    {
        if (activeScheme == UIInputScheme.MouseInput)
            return lastHitObject == obj;
        if (activeScheme == UIInputScheme.PadInput)
            return focusedObject == obj;
        return false;
    }

    // The confirm keys press, click and select the focused object like a tap;
    // arrows, W/A/S/D, the axes, Tab and the back keys become key messages.
    public void PollKeysAndController()
    {
        activePointerId = PadPointerId;
        activePointer = padPointer;
        bool down = false;
        bool up = false;
        if (confirmKey != 0 && keyDownQuery(confirmKey))
        {
            activeKey = confirmKey;
            down = true;
        }
        if (confirmKeyAlt != 0 && keyDownQuery(confirmKeyAlt))
        {
            activeKey = confirmKeyAlt;
            down = true;
        }
        if (confirmKey != 0 && keyUpQuery(confirmKey))
        {
            activeKey = confirmKey;
            up = true;
        }
        if (confirmKeyAlt != 0 && keyUpQuery(confirmKeyAlt))
        {
            activeKey = confirmKeyAlt;
            up = true;
        }
        if (down || up)
        {
            activeScheme = UIInputScheme.PadInput;
            padPointer.previousTarget = padPointer.currentTarget;
            padPointer.currentTarget = focusedObject;
            AdvancePointer(down, up);
            padPointer.previousTarget = null;
        }

        int vertical = 0;
        int horizontal = 0;
        if (acceptKeys)
        {
            if (textInputFocused)
            {
                vertical = KeyDirection(273, 274);
                horizontal = KeyDirection(275, 276);
            }
            else
            {
                vertical = KeyDirection(119, 273, 115, 274);
                horizontal = KeyDirection(100, 275, 97, 276);
            }
        }
        if (acceptPad)
        {
            if (!string.IsNullOrEmpty(verticalAxis))
                vertical += AxisDirection(verticalAxis);
            if (!string.IsNullOrEmpty(horizontalAxis))
                horizontal += AxisDirection(horizontalAxis);
        }
        if (vertical != 0)
        {
            activeScheme = UIInputScheme.PadInput;
            SendKey(vertical > 0 ? 273 : 274);
        }
        if (horizontal != 0)
        {
            activeScheme = UIInputScheme.PadInput;
            SendKey(horizontal > 0 ? 275 : 276);
        }
        if (acceptKeys && keyDownQuery(9))
        {
            activeKey = 9;
            activeScheme = UIInputScheme.PadInput;
            SendKey(9);
        }
        // Either back key reads as Escape.
        if (backKey != 0 && keyDownQuery(backKey))
        {
            activeKey = backKey;
            activeScheme = UIInputScheme.PadInput;
            SendKey(27);
        }
        if (backKeyAlt != 0 && keyDownQuery(backKeyAlt))
        {
            activeKey = backKeyAlt;
            activeScheme = UIInputScheme.PadInput;
            SendKey(27);
        }
        activePointer = null;
        activeKey = 0;
    }

    static void SendKey(int code) { SendEvent(focusedObject, UIKitTexts.KeyMessage, (KeyCode)code); }

    public static int KeyDirection(int up, int down)
    {
        if (keyDownQuery(up))
            return 1;
        return keyDownQuery(down) ? -1 : 0;
    }

    public static int KeyDirection(int up1, int up2, int down1, int down2)
    {
        if (keyDownQuery(up1) || keyDownQuery(up2))
            return 1;
        return keyDownQuery(down1) || keyDownQuery(down2) ? -1 : 0;
    }

    // One time stamp holds both axes back after a repeat.
    public static int AxisDirection(string axis)
    {
        float now = UIClock.Time();
        if (nextAxisEventTime < now && !string.IsNullOrEmpty(axis))
        {
            float v = axisQuery(axis);
            if (v > AxisThreshold)
            {
                nextAxisEventTime = now + AxisRepeat;
                return 1;
            }
            if (v < -AxisThreshold)
            {
                nextAxisEventTime = now + AxisRepeat;
                return -1;
            }
        }
        return 0;
    }

    void ScrollAndTooltips()
    {
        float v = string.IsNullOrEmpty(scrollAxis) ? 0f : axisQuery(scrollAxis);
        if (v != 0f)
            SendEvent(hoverObject, UIKitTexts.ScrollMessage, v);
        if (tooltipsEnabled && tooltipDueTime != 0f && (tooltipDueTime < UIClock.Time() || keyHeldQuery(304) || keyHeldQuery(303)))
        {
            tooltipObject = hoverObject;
            SetTooltipVisible(true);
        }
    }

    public void SetTooltipVisible(bool show)
    {
        tooltipDueTime = 0f;
        SendEvent(tooltipObject, UIKitTexts.TooltipMessage, show);
        if (!show)
            tooltipObject = null;
    }
}
