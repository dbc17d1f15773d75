// The host's on-screen keyboard, typed into and closed as a user would, and
// the platform number scripts read (a negative one brings back the player's).
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class KeyboardHost
    {
        public const int kDesktop = 2;

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Type(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Return();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Cancel();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Close();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetPlatform(int platform);
    }
}
