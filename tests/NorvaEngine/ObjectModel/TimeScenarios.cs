// The frame clock as scripts read and set it; the native side stepped three
// frames of 0.5, 0.5 and 0.05 seconds before.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TimeScenarios
    {
        public static void ReadsAndSetsTheClock()
        {
            Assert.AreEqual(3, Time.frameCount);
            Assert.AreEqual(3, Time.renderedFrameCount);
            Assert.AreEqual(0.05f, Time.deltaTime, 1e-6f);
            Assert.AreEqual(0.07f, Time.time, 1e-6f);
            Assert.AreEqual(Time.time, Time.timeSinceLevelLoad, 1e-6f);

            Time.fixedDeltaTime = 0f;
            Assert.AreEqual(0.0001f, Time.fixedDeltaTime);
            Time.fixedDeltaTime = 20f;
            Assert.AreEqual(10f, Time.fixedDeltaTime);
            Time.fixedDeltaTime = 0.02f;
            Time.maximumDeltaTime = 0.001f;
            Assert.AreEqual(0.02f, Time.maximumDeltaTime);
            Time.maximumDeltaTime = 0.5f;
            Assert.AreEqual(0.5f, Time.maximumDeltaTime);

            Time.timeScale = 2f;
            Time.timeScale = -1f;
            Time.timeScale = 101f;
            Assert.AreEqual(2f, Time.timeScale);
            Time.timeScale = 100f;
            Assert.AreEqual(100f, Time.timeScale);
            Time.timeScale = 1f;

            Time.captureFramerate = 25;
            Assert.AreEqual(25, Time.captureFramerate);
            Time.captureFramerate = 0;
        }
    }
}
