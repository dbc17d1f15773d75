// The quality levels from scripts on the host's six default levels (Simple has
// no vertical sync, Good has one): clamping, the saved preference, and which
// level changes rebuild the screen's surfaces.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class QualitySettingsApiTests
    {
        [SetUp]
        public void StartAtSimple() { QualitySettings.SetQualityLevel(2, false); }

        [TestCase(-5, 0)]
        [TestCase(3, 3)]
        [TestCase(100, 5)]
        public void LevelsAreClampedAndSaved(int asked, int selected)
        {
            QualitySettings.SetQualityLevel(asked);
            Assert.AreEqual(selected, QualitySettings.GetQualityLevel());
            Assert.AreEqual(selected, GraphicsHost.SavedQualityLevel());
        }

        // From Simple: the action, the level it leaves, and whether the screen's
        // surfaces were rebuilt (Simple and Good differ in vertical sync).
        [TestCase("SetQualityLevel(3)", 3, 1)]
        [TestCase("SetQualityLevel(3, false)", 3, 0)]
        [TestCase("currentLevel = Good", 3, 1)]
        [TestCase("IncreaseLevel()", 3, 0)]
        [TestCase("IncreaseLevel(true)", 3, 1)]
        [TestCase("DecreaseLevel()", 1, 0)]
        [TestCase("top, IncreaseLevel()", 5, 0)]
        [TestCase("top, IncreaseLevel(true)", 5, 0)]
        [TestCase("bottom, DecreaseLevel(true)", 0, 0)]
        public void DefaultsDecideTheExpensiveChanges(string action, int level, int rebuilds)
        {
            if (action.StartsWith("top"))
                QualitySettings.SetQualityLevel(5, false);
            if (action.StartsWith("bottom"))
                QualitySettings.SetQualityLevel(0, false);
            int before = GraphicsHost.ResolutionRequests();
            switch (action)
            {
                case "SetQualityLevel(3)": QualitySettings.SetQualityLevel(3); break;
                case "SetQualityLevel(3, false)": QualitySettings.SetQualityLevel(3, false); break;
                case "currentLevel = Good": QualitySettings.currentLevel = QualityLevel.Good; break;
                case "IncreaseLevel()": QualitySettings.IncreaseLevel(); break;
                case "IncreaseLevel(true)": QualitySettings.IncreaseLevel(true); break;
                case "DecreaseLevel()": QualitySettings.DecreaseLevel(); break;
                case "top, IncreaseLevel()": QualitySettings.IncreaseLevel(); break;
                case "top, IncreaseLevel(true)": QualitySettings.IncreaseLevel(true); break;
                case "bottom, DecreaseLevel(true)": QualitySettings.DecreaseLevel(true); break;
                default: throw new ArgumentException(action);
            }
            Assert.AreEqual(level, QualitySettings.GetQualityLevel(), action);
            Assert.AreEqual((QualityLevel)level, QualitySettings.currentLevel, action);
            Assert.AreEqual(rebuilds, GraphicsHost.ResolutionRequests() - before, action);
        }

        // The level's own count, changed in place; the other levels keep theirs.
        [Test]
        public void PixelLightCountBelongsToTheCurrentLevel()
        {
            QualitySettings.pixelLightCount = 6;
            Assert.AreEqual(6, QualitySettings.pixelLightCount);
            QualitySettings.SetQualityLevel(3, false);
            Assert.AreEqual(2, QualitySettings.pixelLightCount);
            QualitySettings.SetQualityLevel(2, false);
            Assert.AreEqual(6, QualitySettings.pixelLightCount);
            QualitySettings.pixelLightCount = 1;
        }

        // Light's count is the current level's too, both ways.
        [Test]
        public void LightAndQualitySettingsAgreeOnThePixelLightCount()
        {
            Light.pixelLightCount = 5;
            Assert.AreEqual(5, QualitySettings.pixelLightCount);
            QualitySettings.pixelLightCount = 3;
            Assert.AreEqual(3, Light.pixelLightCount);
            QualitySettings.SetQualityLevel(5, false);
            Assert.AreEqual(4, Light.pixelLightCount);
            QualitySettings.SetQualityLevel(2, false);
            Assert.AreEqual(3, Light.pixelLightCount);
            QualitySettings.pixelLightCount = 1;
        }
    }
}
