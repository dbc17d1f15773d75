// Texts of the immediate-mode GUI's script side that tests match.
namespace NorvaEngine
{
    public static class GUITexts
    {
        // Event(Event other) given null.
        public const string EventCopyOfNull = "Event to copy from is null.";
        // ParseKeyDescription of a key name it does not know: {0} the name.
        public const string UnknownKeyName = "Unable to find key name that matches '{0}'";
        // Event.ToString: a key event without a character ({0} type, {1} modifiers, {2} key code).
        public const string KeyEventFormat = "Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}";
        // A key event with a character: the texts before its type, character, modifiers and key code.
        public const string KeyEventPrefix = "Event:";
        public const string KeyEventCharacter = "   Character:";
        public const string KeyEventModifiers = "   Modifiers:";
        public const string KeyEventKeyCode = "   KeyCode:";
        // A mouse event: {0} type, {1} position, {2} modifiers.
        public const string MouseEventFormat = "Event:{0}   Position:{1} Modifiers:{2}";
        // A command event: {0} type, {1} command name.
        public const string CommandEventFormat = "Event:{0}  \"{1}\"";
        // A style named by a string while no skin is current.
        public const string NoCurrentSkin = "A style was named while no GUI skin is current; only OnGUI code can name styles.";
        // GUIStyle.Draw with a control ID given null content.
        public const string DrawNullContent = "Style.Draw may not be called with GUIContent that is null.";
        // GUISkin.GetStyle of a name the skin lacks: the texts around the name, the skin's name and the event type.
        public const string MissingStyle = "Unable to find style '";
        public const string MissingStyleSkin = "' in skin '";
        public const string MissingStyleEvent = "' ";
        // GUISkin.Apply with no custom-style list.
        public const string SkinWithoutCustomStyles = "The skin has no list of custom styles; only its built-in styles are found.";
        // A lookup on a skin that was destroyed.
        public const string DestroyedSkin = "The GUI skin was destroyed; its styles are gone.";
        // A toolbar or selection grid asked for no columns.
        public const string GridWithoutColumns = "You are trying to create a SelectionGrid with zero or less elements to be displayed in the horizontal direction. Set xCount to a positive value.";
        // A control or GUI.skin used outside OnGUI.
        public const string OutsideOnGUI = "You can only call GUI functions from inside OnGUI.";
        // A pass asked a layout group for more controls than the layout event announced.
        public const string LayoutPastEnd = "The layout group has no control {0} (it holds {1}) in the {2} event: the calls differ from the layout event's.";
        public const string LayoutGetLastFirst = "GetLastRect has no control to report right after a group begins.";
        public const string LayoutGetLastPastEnd = "GetLastRect asked for control {0} of a layout group of {1} in the {2} event.";
        // A group was opened where the layout event announced a control.
        public const string LayoutMismatch = "The layout event announced a control where a group is opened now ({0} event): the calls differ between events.";
        // Followed by the operation's name.
        public const string TextEditOpNotImplemented = "The text editor has no operation for ";
        public const string LayoutNotAGroupType = "A layout group's type must be GUILayoutGroup or derive from it.";
    }
}
