// The GUI's flags and the statics its sliders and scrollbars share.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class GUI
    {
        static DateTime s_NextScrollStepTime = LocalClock.now;
        static int s_ScrollTroughSide;

        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The next moment a held scroller or track click repeats.
        internal static DateTime nextScrollStepTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        // The side of the thumb on which a held track click pages: 0 none, -1 or +1.
        internal static int scrollTroughSide
        {
            get { return s_ScrollTroughSide; }
            set { s_ScrollTroughSide = value; }
        }

        // Asks for another repaint.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();
    }
}
