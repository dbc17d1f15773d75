// A full-screen ad of the platform, on tablets only.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class ADInterstitialAd
    {
        public delegate void InterstitialWasLoadedDelegate();

        public static event InterstitialWasLoadedDelegate onInterstitialWasLoaded;

        IntPtr interstitialHandle;

        public ADInterstitialAd(bool autoReload) { interstitialHandle = Native_CreateInterstitial(autoReload); }

        public ADInterstitialAd() : this(false) {}

        ~ADInterstitialAd() { Native_DestroyInterstitial(interstitialHandle); }

        public static bool isAvailable { get { return Native_InterstitialAvailable(); } }

        public bool loaded { get { return Native_InterstitialAdLoaded(interstitialHandle); } }

        public void Show()
        {
            if (loaded)
                Native_ShowInterstitial(interstitialHandle);
            else
                Debug.Log("ADInterstitialAd is not loaded yet.");
        }

        public void ReloadAd() { Native_ReloadInterstitial(interstitialHandle); }

        static void FireInterstitialWasLoaded()
        {
            if (onInterstitialWasLoaded != null)
                onInterstitialWasLoaded();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_InterstitialAvailable();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr Native_CreateInterstitial(bool autoReload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_ShowInterstitial(IntPtr ad);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_ReloadInterstitial(IntPtr ad);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_InterstitialAdLoaded(IntPtr ad);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_DestroyInterstitial(IntPtr ad);
    }
}
