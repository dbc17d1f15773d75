// Insets of a rectangle's four edges, held natively: its own record, or one
// inside a style's.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;
        // The style whose record this borrows, kept alive with it; null when this owns its record.
        readonly GUIStyle ownerStyle;
        // Read by the engine, which finds the record through the style.
        internal readonly int ownerIndex;

        public RectOffset()
        {
            Init();
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        // One of the style's own offsets (0 border, 1 margin, 2 padding, 3 overflow),
        // found through the style at every use, so that one outliving its
        // style's clean-up raises instead of reading freed memory.
        internal RectOffset(GUIStyle ownerStyle, int ownerIndex)
        {
            this.ownerStyle = ownerStyle;
            this.ownerIndex = ownerIndex;
        }

        ~RectOffset()
        {
            if (ownerStyle == null)
                Cleanup();
        }

        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // left + right, and top + bottom.
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public override string ToString()
        {
            return "RectOffset (l:" + left + " r:" + right + " t:" + top + " b:" + bottom + ")";
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
