// The tween component's life in stepped frames: passes and their ends, the
// conflict check, start delays with pausing, loops, callbacks by message name,
// and the registry entry that goes with the component however it goes.
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenComponentTests : TweenFixture
    {
        static readonly Vector3 Goal = new Vector3(4f, 0f, 0f);

        static Tween TravelOn(GameObject target, params object[] pairs)
        {
            Tween.TravelTo(target, Tween.MakeArgs(pairs));
            Tween[] tweens = TweensOn(target);
            return tweens[tweens.Length - 1];
        }

        [Test]
        public void DurationZeroAppliesTheStartThenEndsOnTheSecondUpdate()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 0);
            TweenFrames.Step(Frame);
            Assert.IsTrue(tween.running);
            Assert.AreEqual(Vector3.zero, mover.transform.position);
            Assert.IsTrue(float.IsPositiveInfinity(tween.progress));
            TweenFrames.Step(Frame);
            Assert.AreEqual(Goal, mover.transform.position);
            Assert.IsFalse(tween);
            Assert.AreEqual(0, Tween.Registry.Count);
        }

        [Test]
        public void EachUpdateAppliesTheProgressOfThePreviousOneAndTheEndIsExact()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 4 * Frame, "easing", "linear");
            float[] expected = { 0f, 1f, 2f, 3f };
            foreach (float x in expected)
            {
                TweenFrames.Step(Frame);
                Assert.AreEqual(x, mover.transform.position.x, "progress {0}", tween.progress);
            }
            // Progress reached 1 in the fourth update; the fifth ends the pass on the end value.
            Assert.AreEqual(1f, tween.progress);
            Assert.IsTrue(tween.running);
            TweenFrames.Step(Frame);
            Assert.AreEqual(Goal, mover.transform.position);
            Assert.IsFalse(tween.running);
        }

        [Test]
        public void AnIdenticalSecondTweenRetiresItself()
        {
            GameObject mover = Make("mover");
            Tween first = TravelOn(mover, "place", Goal, "duration", 2);
            TweenFrames.Step(Frame);
            Tween second = TravelOn(mover, "place", Goal, "duration", 2);
            Assert.AreEqual(2, Tween.Registry.Count);
            TweenFrames.Step(Frame);
            Assert.IsFalse(second);
            Assert.IsTrue(first && first.running);
            Assert.AreEqual(1, Tween.Registry.Count);
            Assert.AreSame(first.args, Tween.Registry[0]);
        }

        [Test]
        public void AnOlderRunningTweenOfTheSameKindGivesWay()
        {
            GameObject mover = Make("mover");
            Tween first = TravelOn(mover, "place", Goal, "duration", 2);
            TweenFrames.Step(Frame);
            Tween second = TravelOn(mover, "place", -Goal, "duration", 2);
            TweenFrames.Step(Frame);
            Assert.IsFalse(first);
            Assert.IsTrue(second && second.running);
            Assert.AreSame(second.args, Tween.Registry[0]);
            Assert.AreEqual(1, Tween.Registry.Count);
        }

        [Test]
        public void ATweenInItsDelayOrOfAnotherVariantIsLeftAlone()
        {
            GameObject mover = Make("mover");
            Tween waiting = TravelOn(mover, "place", Goal, "duration", 2, "startdelay", 1);
            Tween.TravelRelative(mover, Tween.MakeArgs("magnitude", Vector3.one, "duration", 2));
            TweenFrames.Step(Frame);
            Tween second = TravelOn(mover, "place", -Goal, "duration", 2);
            TweenFrames.Run(2, Frame);
            Assert.IsTrue(waiting && second && second.running);
            Assert.AreEqual(3, Tween.CountOn(mover));
        }

        [Test]
        public void TheCheckStopsAtTheFirstNumericTween()
        {
            GameObject mover = Make("mover");
            Tween.NumericTo(mover, Tween.MakeArgs("onstep", "Stepped", "origin", 0, "goal", 1, "duration", 2));
            Tween first = TravelOn(mover, "place", Goal, "duration", 2);
            TweenFrames.Step(Frame);
            Tween second = TravelOn(mover, "place", Goal, "duration", 2);
            TweenFrames.Step(Frame);
            Assert.IsTrue(first && second && first.running && second.running);
        }

        [Test]
        public void PausedOneAndAHalfSecondsIntoAFourSecondDelayItWaitsTwoAndAHalfMore()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 1, "startdelay", 4);
            TweenFrames.Step(Frame);
            TweenFrames.Run(24, Frame);
            Tween.PauseOn(mover);
            Assert.AreEqual(2.5f, tween.startDelay);
            Assert.IsTrue(tween.paused && !tween.enabled);
            TweenFrames.Run(48, Frame);
            Assert.IsFalse(tween.running);
            Tween.ResumeOn(mover);
            Assert.IsFalse(tween.paused);
            TweenFrames.Run(38, Frame);
            Assert.IsFalse(tween.running, "began before the rest of the delay");
            TweenFrames.Run(3, Frame);
            Assert.IsTrue(tween.running, "did not begin when the rest of the delay ended");
            Assert.AreEqual(Vector3.zero, mover.transform.position);
        }

        [Test]
        public void PausedAfterItsDelayItContinuesFromItsProgress()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 1, "startdelay", 4 * Frame, "easing", "linear");
            TweenFrames.Run(8, Frame);
            float progress = tween.progress;
            Assert.That(progress > 0f && progress < 1f);
            Tween.PauseOn(mover);
            Assert.That(tween.startDelay <= 0f);
            TweenFrames.Run(8, Frame);
            Assert.AreEqual(progress, tween.progress);
            Tween.ResumeOn(mover);
            TweenFrames.Step(Frame);
            Assert.AreEqual(progress + Frame, tween.progress);
        }

        [Test]
        public void AlternateRestsAtTheEndForTheDelayThenRunsBack()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 4 * Frame, "easing", "linear", "loopmode", "alternate", "startdelay", 4 * Frame);
            TweenFrames.Run(6, Frame);
            Assert.IsTrue(tween.running);
            Assert.AreEqual(Vector3.zero, mover.transform.position);
            TweenFrames.Run(4, Frame);
            Assert.AreEqual(Goal, mover.transform.position);
            Assert.IsFalse(tween.running);
            Assert.IsTrue(tween.reversed);
            TweenFrames.Run(4, Frame);
            Assert.AreEqual(Goal, mover.transform.position);
            Assert.IsTrue(tween.running);
            TweenFrames.Run(2, Frame);
            Assert.AreEqual(3f, mover.transform.position.x);
            TweenFrames.Run(3, Frame);
            Assert.AreEqual(Vector3.zero, mover.transform.position);
            Assert.IsFalse(tween.running || tween.reversed);
            Assert.IsTrue(tween, "a loop never ends by itself");
        }

        [Test]
        public void RestartJumpsBackToTheStartAtTheEndOfEachPass()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 4 * Frame, "easing", "linear", "loopmode", "restart");
            TweenFrames.Run(5, Frame);
            Assert.AreEqual(Vector3.zero, mover.transform.position);
            Assert.IsTrue(tween.looping && tween.running);
            Assert.AreEqual(0f, tween.progress);
            TweenFrames.Run(3, Frame);
            Assert.AreEqual(2f, mover.transform.position.x);
        }

        [Test]
        public void CallbacksGoByMessageNameToTheirReceiverWithTheirArgument()
        {
            GameObject mover = Make("mover");
            GameObject other = Make("other");
            TweenListener own = mover.AddComponent<TweenListener>();
            TweenListener elsewhere = other.AddComponent<TweenListener>();
            TravelOn(mover, "place", Goal, "duration", 2 * Frame, "onbegin", "Begun", "onbeginarg", "go", "onstep", "Stepped", "onsteparg", "step",
                     "onfinish", "Finished", "onfinishowner", other, "onfinisharg", 7);
            TweenFrames.Run(4, Frame);
            CollectionAssert.AreEqual(new[] { "begun", "stepped", "stepped" }, own.heard);
            CollectionAssert.AreEqual(new[] { "go", "step", "step" }, own.values);
            CollectionAssert.AreEqual(new[] { "finished" }, elsewhere.heard);
            Assert.AreEqual(7f, elsewhere.values[0]);
        }

        [Test]
        public void ChildTweensNeverCallBack()
        {
            GameObject mover = Make("mover");
            TweenListener own = mover.AddComponent<TweenListener>();
            TravelOn(mover, "place", Goal, "duration", 2 * Frame, "onbegin", "Begun", "onfinish", "Finished", "childtween", true);
            TweenFrames.Run(4, Frame);
            Assert.IsEmpty(own.heard);
        }

        [Test]
        public void ACallbackThatIsNoNameRemovesTheTweenAndItsEntry()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 1, "onbegin", 5);
            CollectionAssert.AreEqual(new[] { TweenTexts.CallbackNotAName }, Logged(LogType.Error, () => TweenFrames.Step(Frame)));
            Assert.IsFalse(tween);
            Assert.AreEqual(0, Tween.Registry.Count);
        }

        [Test]
        public void DestroyingTheObjectTakesItsTweensOutOfTheRegistry()
        {
            GameObject mover = Make("mover");
            GameObject stays = Make("stays");
            TravelOn(mover, "place", Goal, "duration", 1);
            Tween.TravelRelative(mover, Vector3.one, 1f);
            Tween kept = TravelOn(stays, "place", Goal, "duration", 1);
            TweenFrames.Step(Frame);
            Object.Destroy(mover);
            TweenFrames.Step(Frame);
            Assert.AreEqual(1, Tween.Registry.Count);
            Assert.AreSame(kept.args, Tween.Registry[0]);
        }

        [Test]
        public void UnscaledTweensRunOnRealTime()
        {
            GameObject mover = Make("mover");
            Tween tween = TravelOn(mover, "place", Goal, "duration", 1, "unscaledtime", true);
            Time.timeScale = 0.5f;
            try
            {
                TweenFrames.Run(3, Frame);
                Assert.AreEqual(3 * Frame, tween.elapsed);
            }
            finally
            {
                Time.timeScale = 1f;
            }
        }
    }
}
