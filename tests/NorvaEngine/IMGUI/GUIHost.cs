// The native GUI state around the GUI fixtures: its flags set and read back, an
// input event queued, and the test clock the repeating controls step by.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class GUIHost
    {
        // Hot and keyboard control 0, GUI enabled, mouse inside, page scrollbars on, nothing changed or asked for.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetState();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetEnabled(bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMouseInside(bool inside);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPageScrollbars(bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RepaintRequests();

        // The native event the GUI state works on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr CurrentNativeEvent();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueEvent(int type, float x, float y);

        // Opens one script GUI call on the current event (its type and mouse position set), with the host's control-ID record.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginCall(int type, float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndCall();

        // A mouse-drag event at (x, y) that moved by (dx, dy).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueDrag(float x, float y, float dx, float dy);

        // A scroll-wheel event at (x, y) turned by delta.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueWheel(float x, float y, float delta);

        // A key-down event with that character.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueKey(int character);

        // The frame's GUI steps, as the player loop calls them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FeedInputEvents();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Repaint();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MouseUsed();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int QueuedEvents();

        // The on-screen keyboard a field opened, focused for typing; false when none is open.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool FocusKeyboard();

        // Typing, Return and the bar's Cancel on the system keyboard; false when no editor listens.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardType(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardReturn();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardCancel();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CloseKeyboard();

        // A dynamic DejaVu Sans at 16 pixels, made once for the measuring fixtures.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font MeasuringFont();

        // A device for the font's glyph texture while on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseFontDevice(bool on);

        public static IntPtr NativeOf(Event evt)
        {
            return (IntPtr)typeof(Event).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(evt);
        }

        // LocalClock.now reads this while a fixture runs.
        public static DateTime Now;

        static DateTime ReadNow() { return Now; }

        public static void UseTestClock(bool on)
        {
            FieldInfo source = typeof(LocalClock).GetField("source", BindingFlags.NonPublic | BindingFlags.Static);
            source.SetValue(null, on ? (Func<DateTime>)ReadNow : null);
        }
    }
}
