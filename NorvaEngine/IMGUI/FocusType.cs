// How a control takes part in keyboard focus when it asks for an ID.
namespace NorvaEngine
{
    public enum FocusType
    {
        // Buttons, toggles, sliders, grids: takes a pending control name.
        Native = 0,
        // Text fields: keyboard-focusable, takes a pending control name.
        Keyboard = 1,
        // Boxes, groups, scroll views: never takes the pending control name.
        Passive = 2,
    }
}
