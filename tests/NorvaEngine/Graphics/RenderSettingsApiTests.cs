// The scene's fog and ambient colours from scripts, through their by-reference
// accessors; fog distances are stored while fog is off (the host checks that the
// device still gets the values of no fog).
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RenderSettingsApiTests
    {
        [Test]
        public void FogDistancesAreStoredWhileFogIsOff()
        {
            RenderSettings.fog = false;
            RenderSettings.fogStartDistance = 3f;
            RenderSettings.fogEndDistance = -4f;
            RenderSettings.fogDensity = 7f;
            Assert.AreEqual(3f, RenderSettings.fogStartDistance);
            Assert.AreEqual(-4f, RenderSettings.fogEndDistance);
            Assert.AreEqual(7f, RenderSettings.fogDensity);
            Assert.IsFalse(RenderSettings.fog);
        }

        [Test]
        public void ColoursCrossByReference()
        {
            Color fog = new Color(0.25f, -1f, 3f, 0.5f);
            RenderSettings.fogColor = fog;
            Assert.AreEqual(fog, RenderSettings.fogColor);
            Color ambient = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            RenderSettings.ambientLight = ambient;
            Assert.AreEqual(ambient, RenderSettings.ambientLight);
        }
    }
}
