// Target generation on the first pass: start and end values, the duration a
// rate gives, routes with their guide points, and the value kinds (numbers,
// colours, audio levels, one-shot clips).
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenTargetTests : TweenFixture
    {
        // The newest tween of the object, after the frame that began its pass.
        static Tween Begun(GameObject target)
        {
            Tween[] tweens = TweensOn(target);
            TweenFrames.Step(Frame);
            return tweens[tweens.Length - 1];
        }

        static void AreNear(float expected, float actual, string what) { Assert.AreEqual(expected, actual, 1e-3f, what); }

        [Test]
        public void ASpinGoesTheShorterWayThroughThreeSixty()
        {
            GameObject spinner = Make("spinner");
            spinner.transform.eulerAngles = new Vector3(0f, 350f, 0f);
            Tween.SpinTo(spinner, new Vector3(0f, 10f, 0f), 4 * Frame);
            Tween tween = Begun(spinner);
            AreNear(370f, tween.vec3s[1].y, "end");
            AreNear(350f, spinner.transform.eulerAngles.y, "first update");
            TweenFrames.Run(5, Frame);
            AreNear(10f, spinner.transform.eulerAngles.y, "after the pass");

            GameObject back = Make("back");
            back.transform.eulerAngles = new Vector3(0f, 10f, 0f);
            Tween.SpinTo(back, new Vector3(0f, 350f, 0f), 1f);
            AreNear(-10f, Begun(back).vec3s[1].y, "end the other way");
        }

        [Test]
        public void ARateSetsTheDurationFromTheDistance()
        {
            GameObject mover = Make("mover");
            Tween.TravelRelative(mover, Tween.MakeArgs("magnitude", new Vector3(3f, 4f, 0f), "rate", 2));
            Assert.AreEqual(2.5f, Begun(mover).duration);
            GameObject grower = Make("grower");
            Tween.SizeTo(grower, Tween.MakeArgs("size", new Vector3(1f, 1f, 3f), "rate", 4));
            Assert.AreEqual(0.5f, Begun(grower).duration);
        }

        [Test]
        public void ARouteGetsTheCurrentPositionAndAGuideAtEachEnd()
        {
            Vector3[] route = { Vector3.zero, new Vector3(1f, 0f, 0f) };
            GameObject mover = Make("mover");
            mover.transform.position = new Vector3(5f, 0f, 0f);
            Tween.TravelTo(mover, Tween.MakeArgs("route", route, "duration", 1));
            Tween tween = Begun(mover);
            CollectionAssert.AreEqual(new[] { new Vector3(10f, 0f, 0f), new Vector3(5f, 0f, 0f), Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f) },
                                      tween.vec3s);
            CollectionAssert.AreEqual(tween.vec3s, tween.route.points);

            GameObject jumper = Make("jumper");
            jumper.transform.position = new Vector3(5f, 0f, 0f);
            Tween.TravelTo(jumper, Tween.MakeArgs("route", route, "duration", 1, "routefromcurrent", false));
            tween = Begun(jumper);
            CollectionAssert.AreEqual(new[] { new Vector3(-1f, 0f, 0f), Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f) }, tween.vec3s);
            Assert.AreEqual(Vector3.zero, jumper.transform.position);
        }

        [Test]
        public void ARouteRateMeasuresTheGuidesToo()
        {
            GameObject mover = Make("mover");
            Tween.TravelTo(mover, Tween.MakeArgs("route", new[] { Vector3.zero, new Vector3(1f, 0f, 0f) }, "rate", 1));
            Assert.AreEqual(3f, Begun(mover).duration, 1e-4f);
        }

        [Test]
        public void AClosedRouteRunsThroughItsClosingPoint()
        {
            Vector3[] square = { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f), new Vector3(0f, 1f, 0f), Vector3.zero };
            GameObject mover = Make("mover");
            Tween.TravelTo(mover, Tween.MakeArgs("route", square, "duration", 1));
            Tween tween = Begun(mover);
            Assert.AreEqual(new Vector3(0f, 1f, 0f), tween.vec3s[0]);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), tween.vec3s[tween.vec3s.Length - 1]);
        }

        [Test]
        public void ARouteOfOnePointIsRefused()
        {
            GameObject mover = Make("mover");
            Tween.TravelTo(mover, Tween.MakeArgs("route", new[] { Vector3.one }, "duration", 1));
            Tween tween = null;
            CollectionAssert.AreEqual(new[] { TweenTexts.RouteTooShort }, Logged(LogType.Error, () => tween = Begun(mover)));
            Assert.IsFalse(tween.running);
            Assert.IsNull(tween.applyFn);
            TweenFrames.Step(Frame);
            Assert.IsFalse(tween);
        }

        [Test]
        public void SizesRelativePlusAndByComponent()
        {
            GameObject relative = Make("relative"), plus = Make("plus"), part = Make("part");
            Tween.SizeRelative(relative, new Vector3(2f, 2f, 2f), 1f);
            Tween.SizePlus(plus, new Vector3(2f, 2f, 2f), 1f);
            Tween.SizeTo(part, Tween.MakeArgs("ypart", 5, "duration", 1));
            TweenFrames.Step(Frame);
            Assert.AreEqual(new Vector3(2f, 2f, 2f), OnlyTween(relative).vec3s[1]);
            Assert.AreEqual(new Vector3(3f, 3f, 3f), OnlyTween(plus).vec3s[1]);
            Assert.AreEqual(new Vector3(1f, 5f, 1f), OnlyTween(part).vec3s[1]);
        }

        [Test]
        public void RelativeSpinsCountWholeTurnsAndPlusSpinsDegrees()
        {
            GameObject relative = Make("relative"), plus = Make("plus");
            Tween.SpinRelative(relative, new Vector3(0f, 0.5f, 0f), 1f);
            Tween.SpinPlus(plus, new Vector3(0f, 0.5f, 0f), 1f);
            TweenFrames.Step(Frame);
            Assert.AreEqual(new Vector3(0f, 180f, 0f), OnlyTween(relative).vec3s[1]);
            Assert.AreEqual(new Vector3(0f, 0.5f, 0f), OnlyTween(plus).vec3s[1]);
        }

        [Test]
        public void AGoalWithoutTargetKeysRunsWithoutChangingAnything()
        {
            GameObject mover = Make("mover");
            mover.transform.position = Vector3.one;
            Tween.TravelTo(mover, Tween.MakeArgs("place", "nowhere", "xpart", 3, "duration", 2 * Frame));
            Tween tween = Begun(mover);
            Assert.AreEqual(tween.vec3s[0], tween.vec3s[1]);
            TweenFrames.Run(3, Frame);
            Assert.AreEqual(Vector3.one, mover.transform.position);
        }

        [Test]
        public void FacingALockedAxisTurnsOnlyThatAngleAndGenerationTurnsNothing()
        {
            GameObject looker = Make("looker");
            Tween.FaceTo(looker, Tween.MakeArgs("facetarget", new Vector3(5f, 5f, 5f), "lockaxis", "ypart", "duration", 1));
            Tween tween = Begun(looker);
            Assert.AreEqual(0f, tween.vec3s[1].x);
            Assert.AreEqual(0f, tween.vec3s[1].z);
            AreNear(45f, tween.vec3s[1].y, "y");
            GameObject lost = Make("lost");
            Tween.FaceTo(lost, Tween.MakeArgs("duration", 1));
            CollectionAssert.AreEqual(new[] { TweenTexts.NoFaceTarget }, Logged(LogType.Error, () => Begun(lost)));
        }

        [Test]
        public void ANumericTweenReportsItsValueAndEndsExactlyOnTheGoal()
        {
            GameObject counter = Make("counter");
            TweenListener listener = counter.AddComponent<TweenListener>();
            Tween.NumericTo(counter, Tween.MakeArgs("onstep", "Stepped", "origin", 2, "goal", 5, "rate", 1.5, "easing", "expoout"));
            Tween tween = Begun(counter);
            Assert.AreEqual("scalar", tween.variant);
            Assert.AreEqual(2f, tween.duration);
            TweenFrames.Run(40, Frame);
            Assert.IsFalse(tween);
            Assert.AreEqual(2f, listener.values[0]);
            Assert.AreEqual(5f, listener.values[listener.values.Count - 1]);
            Assert.AreEqual(Vector3.zero, counter.transform.position);
        }

        [TestCase("pair")]
        [TestCase("triple")]
        [TestCase("tint")]
        [TestCase("area")]
        public void NumericTweensOfEveryTypeReportThatType(string variant)
        {
            object origin, goal;
            switch (variant)
            {
                case "pair": origin = Vector2.zero; goal = new Vector2(3f, 4f); break;
                case "triple": origin = Vector3.zero; goal = new Vector3(1f, 2f, 2f); break;
                case "tint": origin = Color.black; goal = Color.white; break;
                default: origin = new Rect(0f, 0f, 1f, 1f); goal = new Rect(1f, 2f, 3f, 4f); break;
            }
            GameObject counter = Make("counter");
            TweenListener listener = counter.AddComponent<TweenListener>();
            Tween.NumericTo(counter, Tween.MakeArgs("onstep", "Stepped", "origin", origin, "goal", goal, "rate", 5));
            Tween tween = Begun(counter);
            Assert.AreEqual(variant, tween.variant);
            // Only the pair and the triple take the rate.
            Assert.AreEqual(variant == "triple" ? 0.6f : 1f, tween.duration, 1e-6f);
            TweenFrames.Run(20, Frame);
            Assert.AreEqual(goal, listener.values[listener.values.Count - 1]);
            Assert.AreEqual(origin.GetType(), listener.values[0].GetType());
        }

        static Material ColourMaterial(Color color)
        {
            Material material = new Material("Shader \"Test/TweenTint\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }");
            material.SetColor("_Color", color);
            return material;
        }

        [Test]
        public void ATintOfOneChannelKeepsEachMaterialsOtherChannels()
        {
            GameObject painted = Make("painted");
            Renderer renderer = painted.AddComponent<MeshRenderer>();
            renderer.sharedMaterials = new[] { ColourMaterial(new Color(0f, 0.1f, 0.2f, 0.3f)), ColourMaterial(new Color(0f, 0.4f, 0.5f, 0.6f)), ColourMaterial(new Color(0f, 0.7f, 0.8f, 0.9f)) };
            Tween.TintTo(painted, Tween.MakeArgs("red", 1, "duration", 2 * Frame));
            Tween tween = Begun(painted);
            Assert.AreEqual(3, tween.colors.GetLength(0));
            Assert.AreEqual(new Color(1f, 0.4f, 0.5f, 0.6f), tween.colors[1, 1]);
            TweenFrames.Run(2, Frame);
            Material[] materials = renderer.materials;
            Assert.AreEqual(new Color(1f, 0.1f, 0.2f, 0.3f), materials[0].GetColor("_Color"));
            Assert.AreEqual(new Color(1f, 0.7f, 0.8f, 0.9f), materials[2].GetColor("_Color"));
        }

        [Test]
        public void TheAlphaKeysOverrideTheTintsAlphaAndTheChannelsGiveWayToIt()
        {
            GameObject lamp = Make("lamp");
            Light light = lamp.AddComponent<Light>();
            light.color = Color.white;
            Tween.TintTo(lamp, Tween.MakeArgs("tint", new Color(1f, 0f, 0f, 1f), "red", 0.5, "opacity", 0.5, "duration", 1));
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), Begun(lamp).colors[0, 1]);
            GameObject other = Make("other");
            other.AddComponent<Light>();
            Tween.TintTo(other, Tween.MakeArgs("tint", new Color(1f, 0f, 0f, 1f), "opacity", 0.5, "magnitude", 0.2, "duration", 1));
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.2f), Begun(other).colors[0, 1]);
        }

        [Test]
        public void AGuiTextureIsTintedBeforeAnythingElse()
        {
            GameObject panel = Make("panel");
            GUITexture texture = panel.AddComponent<GUITexture>();
            panel.AddComponent<Light>();
            texture.color = new Color(0.5f, 0.5f, 0.5f, 0f);
            Tween.TintTo(panel, Tween.MakeArgs("alphachannel", 1, "duration", 2 * Frame));
            TweenFrames.Run(4, Frame);
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1f), texture.color);
        }

        [Test]
        public void ASoundTweenKeepsTheLevelsItIsNotGiven()
        {
            GameObject speaker = Make("speaker");
            AudioSource source = speaker.AddComponent<AudioSource>();
            source.pitch = 1.5f;
            source.volume = 0.8f;
            Tween.SoundTo(speaker, Tween.MakeArgs("loudness", 0, "duration", 2 * Frame));
            Tween tween = Begun(speaker);
            Assert.AreEqual(new Vector2(0f, 1.5f), tween.vec2s[1]);
            TweenFrames.Run(3, Frame);
            Assert.AreEqual(0f, source.volume);
            Assert.AreEqual(1.5f, source.pitch);
        }

        [Test]
        public void ASoundTweenWithoutASourceIsRefused()
        {
            GameObject silent = Make("silent");
            Tween.SoundTo(silent, 0.5f, 1f, 1f);
            Tween tween = null;
            CollectionAssert.AreEqual(new[] { TweenTexts.NoAudioSource }, Logged(LogType.Error, () => tween = Begun(silent)));
            Assert.IsFalse(tween.running);
        }

        [Test]
        public void AOneShotLastsAsLongAsItsClipAtItsPitch()
        {
            GameObject speaker = Make("speaker");
            AudioClip clip = AudioClip.Create("two seconds", 2 * 8000, 1, 8000, false, false);
            Assert.AreEqual(2f, clip.length);
            Tween.OneShot(speaker, Tween.MakeArgs("soundclip", clip, "tone", 0.5, "loudness", 0.25));
            Tween tween = Begun(speaker);
            Assert.AreEqual(4f, tween.duration);
            Assert.IsNull(tween.variant);
            AudioSource added = speaker.GetComponent<AudioSource>();
            Assert.IsNotNull(added);
            Assert.IsFalse(added.playOnAwake);
            Assert.AreSame(clip, added.clip);
            Assert.AreEqual(0.5f, added.pitch);
            Assert.AreEqual(0.25f, added.volume);
            Assert.IsTrue(tween.running);
        }

        [Test]
        public void ARigidBodyCarriesItsObjectToTheEasedPointInTheFixedStep()
        {
            GameObject mover = Make("mover");
            mover.AddComponent<Rigidbody>().isKinematic = true;
            Tween.TravelTo(mover, Tween.MakeArgs("place", new Vector3(4f, 0f, 0f), "duration", 0.2, "easing", "linear"));
            Tween tween = Begun(mover);
            Assert.IsTrue(tween.hasBody);
            // It advanced in whole fixed steps; the body took the object to the point
            // applied in the last of them, one step behind the clock.
            float steps = tween.elapsed / Time.fixedDeltaTime;
            Assert.That(steps >= 1f);
            Assert.AreEqual(Mathf.Round(steps), steps, 1e-4f);
            Assert.AreEqual(4f * (tween.elapsed - Time.fixedDeltaTime) / 0.2f, mover.transform.position.x, 1e-4f);
            TweenFrames.Run(8, Frame);
            Near(new Vector3(4f, 0f, 0f), mover.transform.position, 1e-4f, "after the pass");
        }

        [Test]
        public void JitterRestsOnItsValueAtTheEndAndKicksReturn()
        {
            GameObject shaker = Make("shaker"), kicked = Make("kicked");
            shaker.transform.position = Vector3.one;
            Tween.JitterPlace(shaker, new Vector3(1f, 1f, 1f), 4 * Frame);
            Tween.KickPlace(kicked, Tween.MakeArgs("magnitude", new Vector3(2f, 0f, -1f), "duration", 4 * Frame, "easing", "linear"));
            TweenFrames.Run(3, Frame);
            Tween kick = OnlyTween(kicked);
            Assert.IsNull(kick.easingFn);
            Assert.AreEqual(Tween.KickWave(2f, kick.progress - Frame / (4 * Frame)), kick.vec3s[2].x, 1e-6f);
            Assert.AreEqual(-Tween.KickWave(1f, kick.progress - 0.25f), kick.vec3s[2].z, 1e-6f);
            Assert.AreEqual(0f, kick.vec3s[2].y);
            TweenFrames.Run(3, Frame);
            Assert.AreEqual(Vector3.one, shaker.transform.position);
            Near(Vector3.zero, kicked.transform.position, 1e-5f, "kicked back");
        }
    }
}
