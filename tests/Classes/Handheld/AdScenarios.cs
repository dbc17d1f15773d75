// The scripts' ads on a phone: what is available, and the load event of banners.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class AdScenarios
    {
        static int s_Loaded;

        static void CountLoad() { s_Loaded++; }

        public static void Availability()
        {
            Assert.IsTrue(ADBannerView.IsAvailable(ADBannerView.BannerType.Banner));
            Assert.IsFalse(ADBannerView.IsAvailable((ADBannerView.BannerType)2));
            Assert.IsFalse(ADInterstitialAd.isAvailable);
            var ad = new ADInterstitialAd(true);
            Assert.IsFalse(ad.loaded);
            ad.Show();
            ad.ReloadAd();
        }

        public static void ListenTwice()
        {
            s_Loaded = 0;
            ADBannerView.onBannerWasLoaded += CountLoad;
            ADBannerView.onBannerWasLoaded += CountLoad;
        }

        // Each subscription hears each frame's event once.
        public static void ExpectTwoCallsAndStop()
        {
            Assert.AreEqual(2, s_Loaded);
            ADBannerView.onBannerWasLoaded -= CountLoad;
            ADBannerView.onBannerWasLoaded -= CountLoad;
        }
    }
}
