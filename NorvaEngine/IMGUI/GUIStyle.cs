// A GUI style held natively: its name and text settings. The engine
// calls InternalOnAfterDeserialize after it reads or remaps a style field.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;

        public GUIStyle()
        {
            Init();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // How often the engine has called the hook below on this style.
        internal int afterDeserializeCount;

        void InternalOnAfterDeserialize()
        {
            ++afterDeserializeCount;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
