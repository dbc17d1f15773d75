// The static operations: what each table form prepares and launches (child
// tweens, "from" states applied at once, transform goals, kicks), their
// refusals, and pausing, stopping and counting by object, kind, label or all.
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenOperationTests : TweenFixture
    {
        GameObject Lamp(string name, GameObject parent)
        {
            GameObject lamp = parent != null ? MakeChild(name, parent) : Make(name);
            lamp.AddComponent<Light>().color = Color.white;
            return lamp;
        }

        [Test]
        public void ATintLaunchesOnTheWholeSubtreeTheOwnersLast()
        {
            GameObject owner = Lamp("owner", null);
            GameObject left = Lamp("left", owner), right = Lamp("right", owner);
            Lamp("leftChild", left);
            Lamp("rightChild", right);
            Tween.TintFrom(owner, new Color(0f, 0f, 0f, 1f), 1f);
            Assert.AreEqual(5, Tween.Registry.Count);
            Hashtable first = (Hashtable)Tween.Registry[0];
            Assert.AreSame(owner, first["owner"]);
            Assert.IsFalse(first.Contains("childtween"));
            for (int i = 1; i < 5; i++)
                Assert.AreEqual(true, ((Hashtable)Tween.Registry[i])["childtween"]);
            // Every object shows the start colour at once and heads back to white.
            Assert.AreEqual(Color.black, right.light.color);
            Assert.AreEqual(Color.white, first["tint"]);
            Assert.AreEqual(Tween.Easing.Linear, first["easing"]);

            GameObject alone = Lamp("alone", null);
            Lamp("aloneChild", alone);
            Tween.TintTo(alone, Tween.MakeArgs("tint", Color.red, "withchildren", false));
            Assert.AreEqual(6, Tween.Registry.Count);
        }

        [Test]
        public void TintFromTakesTheAlphaKeysOutOfTheTable()
        {
            GameObject lamp = Lamp("lamp", null);
            Tween.TintFrom(lamp, Tween.MakeArgs("tint", new Color(0f, 1f, 0f, 1f), "magnitude", 0.25, "opacity", 0.5, "duration", 1));
            Hashtable args = (Hashtable)Tween.Registry[0];
            Assert.AreEqual(new Color(0f, 1f, 0f, 0.25f), lamp.light.color);
            Assert.IsFalse(args.Contains("magnitude"));
            Assert.AreEqual(0.5f, args["opacity"]);

            GameObject bare = Make("bare");
            Tween.TintFrom(bare, Tween.MakeArgs("red", 1, "duration", 1));
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), ((Hashtable)Tween.Registry[0])["tint"]);
        }

        [Test]
        public void TheFadeOperationsNeedTheOverlay()
        {
            CollectionAssert.AreEqual(new[] { TweenTexts.NoFadeOverlay }, Logged(LogType.Error, () => Tween.FadeOverlayFrom(1f, 1f)));
            CollectionAssert.AreEqual(new[] { TweenTexts.NoFadeOverlay }, Logged(LogType.Error, () => Tween.FadeOverlayTo(Tween.MakeArgs("magnitude", 1))));
            Assert.AreEqual(0, Tween.Registry.Count);
        }

        [Test]
        public void SoundFromStartsAtTheGivenLevelsOnTheGivenSource()
        {
            GameObject speaker = Make("speaker");
            AudioSource own = speaker.AddComponent<AudioSource>();
            AudioSource given = Make("given").AddComponent<AudioSource>();
            Tween.SoundFrom(speaker, Tween.MakeArgs("loudness", 0.25, "soundsource", given, "duration", 1));
            Assert.AreEqual(0.25f, given.volume);
            Assert.AreEqual(1f, own.volume);
            Hashtable args = (Hashtable)Tween.Registry[0];
            Assert.AreEqual(1f, args["loudness"]);
            Assert.AreEqual(1f, args["tone"]);
            CollectionAssert.AreEqual(new[] { TweenTexts.NoAudioSource }, Logged(LogType.Error, () => Tween.SoundFrom(Make("silent"), 0f, 1f, 1f)));
            Assert.AreEqual(1, Tween.Registry.Count);
        }

        [Test]
        public void NumericTweensNeedTheirKeysAndAType()
        {
            GameObject counter = Make("counter");
            CollectionAssert.AreEqual(new[] { TweenTexts.NumericKeysMissing },
                                      Logged(LogType.Error, () => Tween.NumericTo(counter, Tween.MakeArgs("origin", 0, "goal", 1))));
            CollectionAssert.AreEqual(new[] { TweenTexts.NumericTypeUnsupported },
                                      Logged(LogType.Error, () => Tween.NumericTo(counter, Tween.MakeArgs("onstep", "S", "origin", "a", "goal", "b"))));
            Assert.AreEqual(0, Tween.CountOn(counter));
            Tween.NumericTo(counter, Tween.MakeArgs("onstep", "S", "origin", 0.5, "goal", 1, "easing", "bounceout"));
            Assert.AreEqual("bounceout", ((Hashtable)Tween.Registry[0])["easing"]);
            Assert.AreEqual("scalar", OnlyTween(counter).variant);
        }

        [Test]
        public void OneShotStoresNeitherVariantNorEasing()
        {
            GameObject speaker = Make("speaker");
            Tween.OneShot(speaker, null, 0.5f);
            Hashtable args = (Hashtable)Tween.Registry[0];
            Assert.AreEqual("oneshot", args["kind"]);
            Assert.IsFalse(args.Contains("variant") || args.Contains("easing"));
            Assert.AreEqual(0.5f, OnlyTween(speaker).startDelay);
        }

        [Test]
        public void ATransformGoalIsCopiedWhole()
        {
            GameObject mover = Make("mover"), goal = Make("goal");
            goal.transform.position = new Vector3(1f, 2f, 3f);
            goal.transform.localScale = new Vector3(2f, 2f, 2f);
            goal.transform.eulerAngles = new Vector3(0f, 90f, 0f);
            Tween.TravelTo(mover, Tween.MakeArgs("place", goal.transform, "turn", Vector3.one, "size", "big"));
            Hashtable args = (Hashtable)Tween.Registry[0];
            Assert.AreEqual(goal.transform.position, args["place"]);
            Assert.AreEqual(goal.transform.eulerAngles, args["turn"]);
            Assert.AreEqual(goal.transform.localScale, args["size"]);
            goal.transform.position = Vector3.zero;
            TweenFrames.Run(20, Frame);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), mover.transform.position);
        }

        [Test]
        public void FromOperationsApplyTheStartAtOnceAndHeadBack()
        {
            GameObject mover = Make("mover"), grower = Make("grower"), spinner = Make("spinner");
            mover.transform.position = new Vector3(1f, 0f, 0f);
            Tween.TravelFrom(mover, Tween.MakeArgs("ypart", 3, "duration", 1));
            Assert.AreEqual(new Vector3(1f, 3f, 0f), mover.transform.position);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), ((Hashtable)Tween.Registry[0])["place"]);
            Tween.SizeFrom(grower, new Vector3(3f, 3f, 3f), 1f);
            Assert.AreEqual(new Vector3(3f, 3f, 3f), grower.transform.localScale);
            Tween.SpinFrom(spinner, new Vector3(0f, 90f, 0f), 1f);
            Assert.AreEqual(90f, spinner.transform.eulerAngles.y, 1e-4f);
            TweenFrames.Run(20, Frame);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), mover.transform.position);
            Assert.AreEqual(Vector3.one, grower.transform.localScale);
            Assert.AreEqual(0f, Mathf.DeltaAngle(0f, spinner.transform.eulerAngles.y), 1e-3f);
        }

        [Test]
        public void TravelFromARouteEndsWhereTheOwnerIs()
        {
            GameObject mover = Make("mover");
            mover.transform.position = new Vector3(3f, 0f, 0f);
            Vector3[] route = { Vector3.zero, new Vector3(1f, 0f, 0f) };
            Tween.TravelFrom(mover, Tween.MakeArgs("route", route, "duration", 1));
            Assert.AreEqual(Vector3.zero, mover.transform.position);
            CollectionAssert.AreEqual(new[] { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(3f, 0f, 0f) }, (Vector3[])((Hashtable)Tween.Registry[0])["route"]);
            GameObject arrived = Make("arrived");
            arrived.transform.position = new Vector3(1f, 0f, 0f);
            Tween.TravelFrom(arrived, Tween.MakeArgs("route", route, "duration", 1));
            Vector3[] stored = (Vector3[])((Hashtable)Tween.Registry[0])["route"];
            CollectionAssert.AreEqual(route, stored);
            Assert.AreNotSame(route, stored);
        }

        [Test]
        public void FaceFromSnapsToTheTargetAndTurnsBack()
        {
            GameObject looker = Make("looker");
            Tween.FaceFrom(looker, Tween.MakeArgs("facetarget", new Vector3(5f, 5f, 5f), "lockaxis", "ypart", "duration", 1));
            Vector3 snapped = looker.transform.eulerAngles;
            Assert.AreEqual(45f, snapped.y, 1e-3f);
            Assert.AreEqual(0f, snapped.x, 1e-4f);
            Hashtable args = (Hashtable)Tween.Registry[0];
            Assert.AreEqual("spin", args["kind"]);
            Assert.AreEqual(Vector3.zero, args["turn"]);
        }

        [Test]
        public void KicksAlwaysUseTheirOwnWave()
        {
            GameObject kicked = Make("kicked");
            Tween.KickTurn(kicked, Tween.MakeArgs("magnitude", Vector3.up, "easing", "linear"));
            Assert.AreEqual(Tween.Easing.Kick, ((Hashtable)Tween.Registry[0])["easing"]);
            Assert.IsNull(OnlyTween(kicked).easingFn);
        }

        [Test]
        public void PrimeIsAZeroTravelThatEndsOnItsSecondUpdate()
        {
            GameObject primed = Make("primed");
            Tween.Prime(primed);
            Tween tween = OnlyTween(primed);
            Assert.AreEqual("relative", tween.variant);
            TweenFrames.Run(2, Frame);
            Assert.IsFalse(tween);
            Assert.AreEqual(Vector3.zero, primed.transform.position);
        }

        [Test]
        public void StoppingAllOverThreeObjectsEmptiesTheRegistry()
        {
            GameObject a = Make("a"), b = Make("b"), c = Make("c");
            Tween.TravelTo(a, Vector3.one, 1f);
            Tween.SizeTo(b, Vector3.one, 1f);
            Tween.SpinTo(b, Vector3.one, 1f);
            Tween.TravelRelative(c, Vector3.one, 1f);
            TweenFrames.Step(Frame);
            Tween.StopAllTweens();
            Assert.AreEqual(0, Tween.Registry.Count);
            // Stopped tweens are counted until the engine carries out their destruction.
            Assert.AreEqual(2, Tween.CountOn(b));
            TweenFrames.Step(Frame);
            Assert.AreEqual(0, Tween.CountOn(a) + Tween.CountOn(b) + Tween.CountOn(c));
        }

        [Test]
        public void EntriesWhoseOwnerIsGoneAreDroppedByTheOperationsOverAll()
        {
            GameObject gone = Make("gone");
            GameObject stays = Make("stays");
            Tween.TravelTo(stays, Vector3.one, 1f);
            Hashtable dead = Tween.MakeArgs("owner", gone, "tweenid", "dead", "kind", "travel", "variant", "goal");
            Tween.Registry.Add(dead);
            Object.DestroyImmediate(gone);
            Assert.AreEqual(1, Tween.CountAllTweens());
            Tween.Registry.Add(dead);
            Tween.PauseAllTweens();
            Assert.AreEqual(1, Tween.Registry.Count);
            Assert.IsTrue(OnlyTween(stays).paused);
        }

        [Test]
        public void KindsMatchByPrefixOfKindAndVariantInAnyCase()
        {
            GameObject target = Make("target");
            Tween.TravelTo(target, Vector3.one, 1f);
            Tween.TravelRelative(target, Vector3.one, 1f);
            Tween.SpinTo(target, Tween.MakeArgs("turn", Vector3.one, "label", "Spin"));
            Assert.AreEqual(3, Tween.CountKindOn(target, ""));
            Assert.AreEqual(2, Tween.CountKindOn(target, "TRAVEL"));
            Assert.AreEqual(1, Tween.CountKindOn(target, "travelGoal"));
            Assert.AreEqual(0, Tween.CountKindOn(target, "travelgoalx"));
            Assert.AreEqual(1, Tween.CountAllOfKind("spingoal"));
            Assert.AreEqual(3, Tween.CountAllTweens());
            Tween.StopLabelOn(target, "spin");
            TweenFrames.Step(Frame);
            Assert.AreEqual(3, Tween.CountOn(target));
            Tween.StopAllWithLabel("Spin");
            Tween.StopKindOn(target, "travelrel");
            TweenFrames.Step(Frame);
            Assert.AreEqual(1, Tween.CountOn(target));
            Assert.AreEqual(1, Tween.CountAllOfKind("travel"));
        }

        [Test]
        public void PausingAndStoppingWithChildrenReachesTheWholeSubtree()
        {
            GameObject root = Make("root");
            GameObject child = MakeChild("child", root);
            GameObject grandchild = MakeChild("grandchild", child);
            foreach (GameObject target in new[] { root, child, grandchild })
                Tween.TravelRelative(target, Vector3.one, 1f);
            Tween.PauseOn(root);
            Assert.IsFalse(OnlyTween(child).paused);
            Tween.PauseOn(root, true);
            Assert.IsTrue(OnlyTween(grandchild).paused);
            Tween.ResumeKindOn(root, "travel", true);
            Assert.IsTrue(OnlyTween(grandchild).enabled && !OnlyTween(grandchild).paused);
            Tween.PauseAllOfKind("travelrelative");
            Assert.IsTrue(OnlyTween(child).paused);
            Tween.ResumeAllTweens();
            Assert.IsFalse(OnlyTween(child).paused);
            Tween.StopOn(child, true);
            TweenFrames.Step(Frame);
            Assert.AreEqual(1, Tween.CountAllTweens());
            Assert.AreEqual(1, Tween.CountOn(root));
        }

        [Test]
        public void AllPausesReachAnObjectOncePerEntry()
        {
            GameObject target = Make("target");
            Tween.TravelTo(target, Tween.MakeArgs("place", Vector3.one, "startdelay", 1));
            Tween.SpinTo(target, Tween.MakeArgs("turn", Vector3.one, "startdelay", 1));
            TweenFrames.Run(4, Frame);
            Tween.PauseAllTweens();
            // Each pause takes the time waited off the delay again.
            foreach (Tween tween in TweensOn(target))
                Assert.AreEqual(1f - 2 * 3 * Frame, tween.startDelay, 1e-6f);
        }
    }
}
