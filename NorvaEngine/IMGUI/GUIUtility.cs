// The GUI pass's services that controls share: control IDs, the hot control
// (the one that owns the mouse), the keyboard control, the per-control state
// objects and the conversion between GUI and screen points.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class GUIUtility
    {
        static readonly Dictionary<int, object> s_StateCache = new Dictionary<int, object>();

        static Vector2 s_ScreenPointOffset = new Vector2(0, 0);

        // Handed to BeginGUI by the engine: the skin mode picks the default skin;
        // the ID is the object whose GUI pass runs.
        internal static int s_SkinMode;
        internal static int s_OriginalID;

        static GUISkin s_FallbackSkin;

        public GUIUtility() { }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }

        public static int GetControlID(GUIContent contents, FocusType focus) { return GetControlID(contents.hash, focus); }

        public static int GetControlID(FocusType focus, Rect position) { return Internal_GetNextControlID2(0, focus, position); }

        public static int GetControlID(int hint, FocusType focus, Rect position) { return Internal_GetNextControlID2(hint, focus, position); }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.hash, focus, position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();

        // The GUI used the mouse in this pass (groups and grids set it).
        public static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Nesting depth of GUI passes; 0 outside any pass.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetGUIDepth();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GUISkin Internal_GetDefaultSkin(int skinMode);

        // The builtin game skin; a data folder without the builtin resources gets
        // one skin of default styles instead, so that OnGUI still runs.
        internal static GUISkin GetDefaultSkin()
        {
            GUISkin skin = Internal_GetDefaultSkin(s_SkinMode);
            if (skin != null)
                return skin;
            if (s_FallbackSkin == null)
                s_FallbackSkin = (GUISkin)ScriptableObject.CreateInstance(typeof(GUISkin));
            return s_FallbackSkin;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern object Internal_GetBuiltinSkin(int skin);

        // The builtin skin of that index, or null when it has none.
        public static GUISkin GetBuiltinSkin(int skin)
        {
            return Internal_GetBuiltinSkin(skin) as GUISkin;
        }

        public static void ExitGUI()
        {
            throw new ExitGUIException();
        }

        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException(GUITexts.OutsideOnGUI);
        }

        // The pass of one behaviour's OnGUI: opened and closed by the engine around the call.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            GUI.skin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectCache(instanceID, false);
                GUILayoutUtility.Begin(instanceID);
            }
            GUI.changed = false;
        }

        // Layout type 1 lays the tree out within the screen, 2 to the whole screen; 0 leaves it.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.Layout();
                    else if (layoutType == 2)
                        GUILayoutUtility.LayoutToScreen();
                }
                GUILayoutUtility.SelectCache(s_OriginalID, false);
                GUIContent.ClearTemporaries();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // True for the exception that leaves a pass early, directly or as the inner exception.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is ExitGUIException) && !(exception.InnerException is ExitGUIException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        // Added when converting GUI points to screen points.
        internal static Vector2 screenPointOffset
        {
            get { return s_ScreenPointOffset; }
            set { s_ScreenPointOffset = value; }
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            Vector2 p = GUIClip.Unclip(guiPoint);
            return new Vector2(p.x + s_ScreenPointOffset.x, p.y + s_ScreenPointOffset.y);
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            Vector2 p = GUIClip.Clip(screenPoint);
            return new Vector2(p.x - s_ScreenPointOffset.x, p.y - s_ScreenPointOffset.y);
        }

        internal static Rect GUIToScreenRect(Rect guiRect)
        {
            Vector2 p = GUIToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            return new Rect(p.x, p.y, guiRect.width, guiRect.height);
        }

        internal static Rect ScreenToGUIRect(Rect screenRect)
        {
            Vector2 p = ScreenToGUIPoint(new Vector2(screenRect.x, screenRect.y));
            return new Rect(p.x, p.y, screenRect.width, screenRect.height);
        }

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        // The system clipboard's text (the platform's copy buffer).
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The control's state object of exactly type t; a new one replaces anything else stored under the ID.
        public static object GetStateObject(Type t, int controlID)
        {
            object stored;
            if (s_StateCache.TryGetValue(controlID, out stored) && stored.GetType() == t)
                return stored;
            object made = Activator.CreateInstance(t);
            s_StateCache[controlID] = made;
            return made;
        }

        // The stored object when t accepts it, else null; never creates one.
        public static object QueryStateObject(Type t, int controlID)
        {
            object stored;
            s_StateCache.TryGetValue(controlID, out stored);
            return t.IsInstanceOfType(stored) ? stored : null;
        }

        static int Internal_GetNextControlID2(int hint, FocusType focus, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focus, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHotControl(int value);
    }
}
