// Quality levels and the current level's settings from scripts.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class QualitySettingsScenarios
    {
        public static void LevelsAreClamped()
        {
            CollectionAssert.AreEqual(new string[] { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" }, QualitySettings.names);
            QualitySettings.SetQualityLevel(99, true);
            Assert.AreEqual(5, QualitySettings.GetQualityLevel());
            QualitySettings.IncreaseLevel(false);
            Assert.AreEqual(QualityLevel.Fantastic, QualitySettings.currentLevel);
            QualitySettings.currentLevel = QualityLevel.Fastest;
            QualitySettings.DecreaseLevel(true);
            Assert.AreEqual(0, QualitySettings.GetQualityLevel());
            QualitySettings.SetQualityLevel(-3, false);
            Assert.AreEqual(0, QualitySettings.GetQualityLevel());
            QualitySettings.SetQualityLevel(99, false);
        }

        public static void SettingsOfTheCurrentLevel()
        {
            QualitySettings.shadowCascades = 3;
            Assert.AreEqual(2, QualitySettings.shadowCascades);
            QualitySettings.shadowCascades = 9;
            Assert.AreEqual(4, QualitySettings.shadowCascades);
            QualitySettings.shadowCascades = 0;
            Assert.AreEqual(1, QualitySettings.shadowCascades);
            QualitySettings.shadowDistance = -5;
            Assert.AreEqual(0f, QualitySettings.shadowDistance);
            QualitySettings.shadowProjection = (ShadowProjection)7;
            Assert.AreEqual(ShadowProjection.StableFit, QualitySettings.shadowProjection);
            QualitySettings.pixelLightCount = 7;
            Assert.AreEqual(7, QualitySettings.pixelLightCount);
            QualitySettings.softVegetation = true;
            Assert.IsTrue(QualitySettings.softVegetation);
            QualitySettings.lodBias = 2.5f;
            Assert.AreEqual(2.5f, QualitySettings.lodBias);
            QualitySettings.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            Assert.AreEqual(AnisotropicFiltering.ForceEnable, QualitySettings.anisotropicFiltering);
            QualitySettings.blendWeights = BlendWeights.TwoBones;
            Assert.AreEqual(BlendWeights.TwoBones, QualitySettings.blendWeights);
            // Another level keeps its own values.
            QualitySettings.SetQualityLevel(0, false);
            Assert.AreNotEqual(7, QualitySettings.pixelLightCount);
        }

        public static void QueuedFramesAreClamped()
        {
            QualitySettings.maxQueuedFrames = 20;
            Assert.AreEqual(10, QualitySettings.maxQueuedFrames);
            QualitySettings.maxQueuedFrames = -7;
            Assert.AreEqual(-1, QualitySettings.maxQueuedFrames);
            QualitySettings.maxQueuedFrames = 2;
            Assert.AreEqual(2, QualitySettings.maxQueuedFrames);
        }
    }
}
