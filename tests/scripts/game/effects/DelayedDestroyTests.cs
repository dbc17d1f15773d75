// The delayed self-destroy component: no delay keeps the object, a delay
// destroys it once the time has passed, calling back once just before.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class DelayedDestroyTests : TweenFixture
    {
        [Test]
        public void NoDelayNeverDestroys()
        {
            GameObject kept = Make("kept");
            kept.AddComponent<DelayedDestroy>();
            TweenFrames.Run(80, Frame);
            Assert.IsTrue(kept);
        }

        [Test]
        public void ADelayOfTwoSecondsDestroysAfterThemWithOneCallbackBefore()
        {
            GameObject doomed = Make("doomed");
            DelayedDestroy countdown = doomed.AddComponent<DelayedDestroy>();
            countdown.delaySeconds = 2f;
            int calls = 0;
            bool aliveAtCall = false;
            countdown.beforeDestroyArgument = "bye";
            countdown.beforeDestroy = argument =>
            {
                calls++;
                aliveAtCall = doomed && (string)argument == "bye";
            };
            TweenFrames.Step(Frame);
            // A change after start-up does not move a wait already begun.
            countdown.delaySeconds = 10f;
            TweenFrames.Run(30, Frame);
            Assert.IsTrue(doomed);
            Assert.AreEqual(0, calls);
            TweenFrames.Run(3, Frame);
            Assert.IsFalse(doomed);
            Assert.AreEqual(1, calls);
            Assert.IsTrue(aliveAtCall);
            TweenFrames.Run(40, Frame);
            Assert.AreEqual(1, calls);
        }

        [Test]
        public void AStoppedCountdownDestroysNothing()
        {
            GameObject spared = Make("spared");
            DelayedDestroy countdown = spared.AddComponent<DelayedDestroy>();
            countdown.delaySeconds = 4 * Frame;
            TweenFrames.Step(Frame);
            countdown.StopAllCoroutines();
            TweenFrames.Run(8, Frame);
            Assert.IsTrue(spared);
        }
    }
}
