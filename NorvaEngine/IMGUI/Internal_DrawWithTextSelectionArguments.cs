// What a text control's drawing hands the native side: the style, the
// rectangle, the selected range, this frame's cursor and selection colours
// and the look flags.
using System;

namespace NorvaEngine
{
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        public int drawSelectionAsComposition;
    }
}
