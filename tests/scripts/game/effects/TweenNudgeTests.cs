// The per-frame nudges: one damped step toward the target over the frame's
// time, computed here from the spring's own formula for a fresh velocity.
using System;
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenNudgeTests : TweenFixture
    {
        // The share of the difference one step from rest keeps.
        static double Kept(double frame, double smoothing)
        {
            double x = 2.0 * frame / Math.Max(smoothing, 0.0001);
            return (1.0 + x) / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
        }

        [TestCase(1f / 60f, 1f, 0.1451f)]
        [TestCase(1f / 30f, 10f, 3.767f)]
        public void APositionNudgeWithDurationOneMovesAsTheSpringSays(float frame, float goal, float rounded)
        {
            TweenFrames.Step(frame);
            GameObject mover = Make("mover");
            Tween.NudgePosition(mover, new Vector3(goal, 0f, 0f), 1f);
            float x = mover.transform.position.x;
            Assert.AreEqual(rounded, x, 5e-4f);
            Assert.AreEqual(goal * (1.0 - Kept(frame, 0.05)), x, 1e-5);
        }

        [Test]
        public void ColourScaleAndTheDefaultSmoothingAgree()
        {
            TweenFrames.Step(1f / 60f);
            float expected = (float)(1.0 - Kept(1.0 / 60.0, 0.05));
            GameObject lamp = Make("lamp");
            Light light = lamp.AddComponent<Light>();
            light.color = new Color(0f, 0f, 0f, 0f);
            Tween.NudgeColor(lamp, Tween.MakeArgs("red", 1, "duration", 1));
            Assert.AreEqual(expected, light.color.r, 1e-5f);
            Assert.AreEqual(0f, light.color.g);
            GameObject grower = Make("grower");
            grower.transform.localScale = Vector3.zero;
            Tween.NudgeScale(grower, Tween.MakeArgs("xpart", 1));
            Assert.AreEqual(expected, grower.transform.localScale.x, 1e-5f);
            GameObject quick = Make("quick");
            Tween.NudgePosition(quick, Tween.MakeArgs("place", Vector3.right, "duration", 0));
            Assert.AreEqual(1f, quick.transform.position.x, 4e-5f);
        }

        [Test]
        public void AFacingNudgeTurnsInFifteenPercentOfTheTime()
        {
            TweenFrames.Step(1f / 60f);
            GameObject looker = Make("looker");
            Tween.NudgeFacing(looker, new Vector3(10f, 0f, 0f), 1f);
            double turned = 1.0 - Kept(1.0 / 60.0, 0.0075);
            Assert.AreEqual(0.847, turned, 1e-3);
            Assert.AreEqual(90.0 * turned, looker.transform.eulerAngles.y, 1e-3);
        }

        [Test]
        public void ALockedFacingChangesOnlyItsAxis()
        {
            TweenFrames.Step(1f / 60f);
            GameObject looker = Make("looker");
            Tween.NudgeFacing(looker, Tween.MakeArgs("facetarget", new Vector3(10f, 10f, 0f), "lockaxis", "ypart", "duration", 1));
            Vector3 angles = looker.transform.eulerAngles;
            Assert.AreEqual(0f, angles.x, 1e-4f);
            Assert.AreEqual(0f, angles.z, 1e-4f);
            Assert.That(angles.y > 10f);
            CollectionAssert.AreEqual(new[] { TweenTexts.NoFaceTarget }, Logged(LogType.Error, () => Tween.NudgeFacing(looker, new Hashtable())));
        }

        [Test]
        public void ARotationWithoutATurnHeadsForZero()
        {
            TweenFrames.Step(1f / 60f);
            GameObject spinner = Make("spinner");
            spinner.transform.eulerAngles = new Vector3(0f, 40f, 0f);
            Tween.NudgeRotation(spinner, new Hashtable());
            Assert.AreEqual(40.0 * Kept(1.0 / 60.0, 0.05), spinner.transform.eulerAngles.y, 1e-3);
        }

        [Test]
        public void AScaleGivenAsTextChangesNothingEvenWithAPart()
        {
            TweenFrames.Step(1f / 60f);
            GameObject grower = Make("grower");
            Tween.NudgeScale(grower, Tween.MakeArgs("size", "large", "xpart", 5));
            Assert.AreEqual(Vector3.one, grower.transform.localScale);
        }

        [Test]
        public void KeysInAnotherCaseAreNotFoundButTheCallersNumbersBecomeFloats()
        {
            TweenFrames.Step(1f / 60f);
            GameObject mover = Make("mover");
            Hashtable args = Tween.MakeArgs("Place", Vector3.one, "duration", 1);
            Tween.NudgePosition(mover, args);
            Assert.AreEqual(Vector3.zero, mover.transform.position);
            Assert.AreEqual(typeof(float), args["duration"].GetType());
        }

        [Test]
        public void FacingTheRouteLeavesTheNewPositionInTheCallersTable()
        {
            TweenFrames.Step(1f / 60f);
            GameObject mover = Make("mover");
            Hashtable args = Tween.MakeArgs("place", new Vector3(10f, 0f, 0f), "faceroute", true, "duration", 1);
            Tween.NudgePosition(mover, args);
            Assert.AreEqual(mover.transform.position, args["facetarget"]);
            Assert.That(mover.transform.eulerAngles.y > 45f);
        }

        [Test]
        public void AColourNudgeReachesTheChildrenUnlessTold()
        {
            TweenFrames.Step(1f / 60f);
            GameObject parent = Make("parent");
            Light parentLight = parent.AddComponent<Light>();
            Light childLight = MakeChild("child", parent).AddComponent<Light>();
            parentLight.color = childLight.color = Color.black;
            Tween.NudgeColor(parent, Tween.MakeArgs("tint", Color.white, "withchildren", false));
            Assert.AreEqual(0f, childLight.color.r);
            Assert.That(parentLight.color.r > 0f);
            Tween.NudgeColor(parent, Color.white, 1f);
            Assert.That(childLight.color.r > 0f);
        }

        [Test]
        public void AudioNudgesMoveVolumeAndPitchAndNeedASource()
        {
            TweenFrames.Step(1f / 60f);
            GameObject speaker = Make("speaker");
            AudioSource source = speaker.AddComponent<AudioSource>();
            source.volume = 0.2f;
            Tween.NudgeAudio(speaker, 0.8f, 1f, 1f);
            Assert.AreEqual(0.8 - 0.6 * Kept(1.0 / 60.0, 0.05), source.volume, 1e-5);
            Assert.AreEqual(1f, source.pitch);
            CollectionAssert.AreEqual(new[] { TweenTexts.NoAudioSource }, Logged(LogType.Error, () => Tween.NudgeAudio(Make("silent"), 1f, 1f, 1f)));
            Hashtable alpha = Tween.MakeArgs("opacity", 1);
            GameObject lamp = Make("lamp");
            lamp.AddComponent<Light>().color = new Color(1f, 1f, 1f, 0f);
            Tween.NudgeAlpha(lamp, alpha);
            Assert.AreEqual(1f, alpha["alphachannel"]);
            Assert.That(lamp.light.color.a > 0f);
        }
    }
}
