// A banner of the platform's ads over the game view. The native banner speaks in
// fractions of its parent view; these properties speak in screen pixels.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class ADBannerView
    {
        public enum BannerType
        {
            Banner = 0,
            MediumRect = 1,
        }

        public enum BannerLayout
        {
            Top = 0,
            Bottom = 1,
            TopLeft = 0,
            TopRight = 4,
            TopCenter = 8,
            BottomLeft = 1,
            BottomRight = 5,
            BottomCenter = 9,
            CenterLeft = 2,
            CenterRight = 6,
            Center = 10,
            Manual = -1,
        }

        public delegate void BannerWasClickedDelegate();
        public delegate void BannerWasLoadedDelegate();

        public static event BannerWasClickedDelegate onBannerWasClicked;
        public static event BannerWasLoadedDelegate onBannerWasLoaded;

        BannerLayout currentLayout;
        IntPtr bannerHandle;

        public ADBannerView(BannerType type, BannerLayout layout)
        {
            bannerHandle = Native_CreateBanner((int)type, (int)layout);
            currentLayout = layout;
        }

        ~ADBannerView() { Native_DestroyBanner(bannerHandle); }

        public static bool IsAvailable(BannerType type) { return Native_BannerTypeAvailable((int)type); }

        public bool loaded { get { return Native_BannerAdLoaded(bannerHandle); } }

        public bool visible
        {
            get { return Native_BannerAdVisible(bannerHandle); }
            set { Native_ShowBanner(bannerHandle, value); }
        }

        public BannerLayout layout
        {
            get { return currentLayout; }
            set
            {
                currentLayout = value;
                Native_LayoutBanner(bannerHandle, (int)value);
            }
        }

        public Vector2 position
        {
            get
            {
                Vector2 fraction;
                Native_BannerPosition(bannerHandle, out fraction);
                return ToPixels(fraction);
            }
            set
            {
                Vector2 fraction = new Vector2((float)(value.x / (double)Screen.width), (float)(value.y / (double)Screen.height));
                Native_MoveBanner(bannerHandle, fraction);
            }
        }

        public Vector2 size
        {
            get
            {
                Vector2 fraction;
                Native_BannerSize(bannerHandle, out fraction);
                return ToPixels(fraction);
            }
        }

        static Vector2 ToPixels(Vector2 fraction)
        {
            return new Vector2((float)(fraction.x * (double)Screen.width), (float)(fraction.y * (double)Screen.height));
        }

        static void FireBannerWasClicked()
        {
            if (onBannerWasClicked != null)
                onBannerWasClicked();
        }

        static void FireBannerWasLoaded()
        {
            if (onBannerWasLoaded != null)
                onBannerWasLoaded();
        }

        static void Native_MoveBanner(IntPtr banner, Vector2 pos) { INTERNAL_CALL_Native_MoveBanner(banner, ref pos); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr Native_CreateBanner(int type, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_DestroyBanner(IntPtr banner);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_ShowBanner(IntPtr banner, bool show);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Native_MoveBanner(IntPtr banner, ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_LayoutBanner(IntPtr banner, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_BannerTypeAvailable(int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_BannerPosition(IntPtr banner, out Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_BannerSize(IntPtr banner, out Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_BannerAdLoaded(IntPtr banner);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_BannerAdVisible(IntPtr banner);
    }
}
