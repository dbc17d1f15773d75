// One immediate-mode GUI event: a script-side handle on a native input event,
// the classification and modifiers on top of it, equality for key tables, its
// text and the parser of short key descriptions ("#a", "^home", "f3").
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Event
    {
        internal IntPtr m_Ptr;

        static Event currentEvent;
        static Event masterEvent;
        static Dictionary<string, int> keyNameTable;

        public Event()
        {
            Init();
        }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException(GUITexts.EventCopyOfNull);
            InitCopy(other);
        }

        public Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        ~Event()
        {
            Cleanup();
        }

        public extern EventType rawType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern EventType type { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int button { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern EventModifiers modifiers { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pressure { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clickCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern char character { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern KeyCode keyCode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EventType GetTypeForControl(int controlID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PopEvent(Event outEvent);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetEventCount();

        public Vector2 mousePosition
        {
            get
            {
                Vector2 position;
                Internal_GetMousePosition(out position);
                return position;
            }
            set { Internal_SetMousePosition(value); }
        }

        public Vector2 mouseDelta
        {
            get
            {
                Vector2 delta;
                Internal_GetMouseDelta(out delta);
                return delta;
            }
            set { Internal_SetMouseDelta(value); }
        }

        public Ray pointerRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        public bool shift { get { return HasModifier(EventModifiers.Shift); } set { SetModifier(EventModifiers.Shift, value); } }
        public bool control { get { return HasModifier(EventModifiers.Control); } set { SetModifier(EventModifiers.Control, value); } }
        public bool alt { get { return HasModifier(EventModifiers.Alt); } set { SetModifier(EventModifiers.Alt, value); } }
        public bool command { get { return HasModifier(EventModifiers.Command); } set { SetModifier(EventModifiers.Command, value); } }
        public bool numeric { get { return HasModifier(EventModifiers.Numeric); } set { SetModifier(EventModifiers.Numeric, value); } }
        public bool capsLock { get { return HasModifier(EventModifiers.CapsLock); } set { SetModifier(EventModifiers.CapsLock, value); } }
        public bool functionKey { get { return HasModifier(EventModifiers.FunctionKey); } }

        public static Event current
        {
            get { return currentEvent; }
            set
            {
                currentEvent = value != null ? value : masterEvent;
                Internal_SetNativeEvent(currentEvent != null ? currentEvent.m_Ptr : IntPtr.Zero);
            }
        }

        // The native GUI pass calls this before the scripts' GUI code runs.
        static void Internal_MakeMasterEventCurrent()
        {
            if (masterEvent == null)
                masterEvent = new Event();
            currentEvent = masterEvent;
            Internal_SetNativeEvent(masterEvent.m_Ptr);
        }

        public bool isKeyEvent
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouseEvent
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove || t == EventType.MouseDrag;
            }
        }

        // "#" shift, "^" control, "&" alt, "%" command, then a key name, one character or a KeyCode name.
        public static Event ParseKeyDescription(string key)
        {
            Event evt = new Event();
            evt.type = EventType.KeyDown;
            if (key == null || key == "")
                return evt;
            int index = 0;
            bool prefix = true;
            while (prefix && index < key.Length)
            {
                switch (key[index])
                {
                    case '#': evt.modifiers |= EventModifiers.Shift; index++; break;
                    case '^': evt.modifiers |= EventModifiers.Control; index++; break;
                    case '&': evt.modifiers |= EventModifiers.Alt; index++; break;
                    case '%': evt.modifiers |= EventModifiers.Command; index++; break;
                    default: prefix = false; break;
                }
            }
            string rest = key.Substring(index, key.Length - index).ToLower();
            int keyCase;
            if (rest != null && KeyNames().TryGetValue(rest, out keyCase))
            {
                ApplyKeyCase(evt, keyCase);
                return evt;
            }
            if (rest.Length == 1)
            {
                evt.character = rest[0];
                evt.keyCode = (KeyCode)rest[0];
                if (evt.modifiers != EventModifiers.None)
                    evt.character = '\0';
                return evt;
            }
            try
            {
                evt.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), rest, true);
            }
            catch (Exception)
            {
                Debug.LogError(string.Format(GUITexts.UnknownKeyName, rest));
            }
            return evt;
        }

        // The 49 key names, each with its case of ApplyKeyCase.
        static readonly string[] kKeyNames = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
            "[.]", "[/]", "[-]", "[+]", "[=]", "equals", "[enter]",
            "up", "down", "left", "right", "insert", "home", "end", "pgdown", "page up", "pgup", "page down",
            "backspace", "delete", "tab",
            "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
            "escape", "return", "space",
        };

        static Dictionary<string, int> KeyNames()
        {
            if (keyNameTable == null)
            {
                Dictionary<string, int> table = new Dictionary<string, int>(49);
                for (int i = 0; i < kKeyNames.Length; i++)
                    table.Add(kKeyNames[i], i);
                keyNameTable = table;
            }
            return keyNameTable;
        }

        static void ApplyKeyCase(Event evt, int keyCase)
        {
            if (keyCase <= 9)
            {
                evt.character = (char)('0' + keyCase);
                evt.keyCode = (KeyCode)((int)KeyCode.Keypad0 + keyCase);
                return;
            }
            if (keyCase >= 31 && keyCase <= 45)
            {
                evt.keyCode = (KeyCode)((int)KeyCode.F1 + keyCase - 31);
                evt.modifiers |= EventModifiers.FunctionKey;
                return;
            }
            switch (keyCase)
            {
                case 10: evt.character = '.'; evt.keyCode = KeyCode.KeypadPeriod; break;
                case 11: evt.character = '/'; evt.keyCode = KeyCode.KeypadDivide; break;
                case 12: evt.character = '-'; evt.keyCode = KeyCode.KeypadMinus; break;
                case 13: evt.character = '+'; evt.keyCode = KeyCode.KeypadPlus; break;
                case 14:
                case 15: evt.character = '='; evt.keyCode = KeyCode.KeypadEquals; break;
                case 16: evt.character = '\n'; evt.keyCode = KeyCode.KeypadEnter; break;
                case 17: evt.keyCode = KeyCode.UpArrow; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 18: evt.keyCode = KeyCode.DownArrow; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 19: evt.keyCode = KeyCode.LeftArrow; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 20: evt.keyCode = KeyCode.RightArrow; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 21: evt.keyCode = KeyCode.Insert; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 22: evt.keyCode = KeyCode.Home; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 23: evt.keyCode = KeyCode.End; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 24:
                case 27: evt.keyCode = KeyCode.PageDown; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 25:
                case 26: evt.keyCode = KeyCode.PageUp; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 28: evt.keyCode = KeyCode.Backspace; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 29: evt.keyCode = KeyCode.Delete; evt.modifiers |= EventModifiers.FunctionKey; break;
                case 30: evt.keyCode = KeyCode.Tab; break;
                case 46: evt.keyCode = KeyCode.Escape; break;
                case 47: evt.character = '\n'; evt.keyCode = KeyCode.Return; evt.modifiers &= ~EventModifiers.FunctionKey; break;
                case 48: evt.keyCode = KeyCode.Space; evt.character = ' '; evt.modifiers &= ~EventModifiers.FunctionKey; break;
            }
        }

        public override int GetHashCode()
        {
            int h = 1;
            if (isKeyEvent)
                h = (ushort)keyCode;
            if (isMouseEvent)
                h = mousePosition.GetHashCode();
            return (h * 37) | (int)modifiers;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKeyEvent)
                return keyCode == other.keyCode && modifiers == other.modifiers;
            if (isMouseEvent)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override string ToString()
        {
            if (isKeyEvent)
            {
                if (character == '\0')
                    return string.Format(GUITexts.KeyEventFormat, type, modifiers, keyCode);
                // Not formatted again: a brace as the character would make the format throw.
                return GUITexts.KeyEventPrefix + type + GUITexts.KeyEventCharacter + character + GUITexts.KeyEventModifiers + modifiers
                    + GUITexts.KeyEventKeyCode + keyCode;
            }
            if (isMouseEvent)
                return string.Format(GUITexts.MouseEventFormat, type, mousePosition, modifiers);
            EventType t = type;
            if (t == EventType.ValidateCommand || t == EventType.ExecuteCommand)
                return string.Format(GUITexts.CommandEventFormat, t, commandName);
            return "" + t;
        }

        bool HasModifier(EventModifiers bit) { return (modifiers & bit) != 0; }

        void SetModifier(EventModifiers bit, bool on)
        {
            if (on)
                modifiers |= bit;
            else
                modifiers &= ~bit;
        }

        void Internal_SetMousePosition(Vector2 value) { INTERNAL_CALL_Internal_SetMousePosition(this, ref value); }

        void Internal_SetMouseDelta(Vector2 value) { INTERNAL_CALL_Internal_SetMouseDelta(this, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(Event other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitPtr(IntPtr ptr);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMousePosition(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMouseDelta(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetNativeEvent(IntPtr ptr);
    }
}
