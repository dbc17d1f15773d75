// The look of one style state: its text colour (and background), held natively,
// either in its own record or borrowed from a style, which it keeps alive. A
// borrowed state finds its record through the style at every use, so that a
// style already cleaned up raises instead of handing out freed memory.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class GUIStyleState
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;
        readonly int m_Index;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, int index)
        {
            m_SourceStyle = sourceStyle;
            m_Index = index;
        }

        void Resolve()
        {
            if (m_SourceStyle != null)
                m_Ptr = m_SourceStyle.GetStyleStatePtr(m_Index);
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public Color textColor
        {
            get { Resolve(); Color c; INTERNAL_get_textColor(out c); return c; }
            set { Resolve(); INTERNAL_set_textColor(ref value); }
        }

        // The state's background, drawn nine-sliced by the style's border.
        public Texture2D background
        {
            get { Resolve(); return GetBackgroundInternal(); }
            set { Resolve(); SetBackgroundInternal(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBackgroundInternal(Texture2D texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetBackgroundInternal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_textColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_textColor(ref Color value);
    }
}
