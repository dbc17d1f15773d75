// The argument table: pairs into a table, normalised keys and numbers, and the
// fields a new tween loads from its table, enumeration names included.
using System;
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenArgumentTests : TweenFixture
    {
        [Test]
        public void PairsBecomeATableAndAnOddCountIsRefused()
        {
            Assert.AreEqual(0, Tween.MakeArgs().Count);
            Hashtable table = Tween.MakeArgs("a", 1, "b", "two");
            Assert.AreEqual(2, table.Count);
            Assert.AreEqual("two", table["b"]);
            Hashtable refused = new Hashtable();
            CollectionAssert.AreEqual(new[] { TweenTexts.UnbalancedPairs }, Logged(LogType.Error, () => refused = Tween.MakeArgs("lonely")));
            Assert.IsNull(refused);
            Assert.Throws<ArgumentException>(() => Tween.MakeArgs("a", 1, "a", 2));
        }

        [Test]
        public void NormalisingLowersTheKeysAndTurnsTheCallersNumbersIntoFloats()
        {
            Hashtable given = Tween.MakeArgs("Duration", 2, "EASING", "quadinout", "startDelay", 0.5, "long", 7L, "place", Vector3.one);
            Hashtable normal = Tween.NormalizeArgs(given);
            CollectionAssert.AreEquivalent(new[] { "duration", "easing", "startdelay", "long", "place" }, normal.Keys);
            Assert.AreEqual(typeof(float), given["Duration"].GetType());
            Assert.AreEqual(2f, given["Duration"]);
            Assert.AreEqual(0.5f, given["startDelay"]);
            Assert.AreEqual(typeof(long), given["long"].GetType());
            Assert.AreEqual(2f, normal["duration"]);
            Assert.Throws<ArgumentException>(() => Tween.NormalizeArgs(Tween.MakeArgs("Rate", 1, "rate", 2)));
        }

        static Tween Launch(GameObject target, params object[] pairs)
        {
            Tween.TravelTo(target, Tween.MakeArgs(pairs));
            return OnlyTween(target);
        }

        [Test]
        public void ATweenLoadsItsTableWithDefaults()
        {
            Tween tween = Launch(Make("mover"), "place", Vector3.one, "Label", "walk");
            Assert.AreEqual("travel", tween.kind);
            Assert.AreEqual("goal", tween.variant);
            Assert.AreEqual("walk", tween.label);
            Assert.AreEqual(15, tween.tweenId.Length);
            Assert.AreSame(Tween.Registry[0], tween.args);
            Assert.AreEqual(1f, tween.duration);
            Assert.AreEqual(0f, tween.startDelay);
            Assert.AreEqual((int)Tween.Easing.ExpoOut, tween.easing);
            Assert.AreEqual("EaseExpoOut", tween.easingFn.Method.Name);
            Assert.AreEqual((int)Tween.LoopMode.None, tween.loopMode);
            Assert.AreEqual((int)Space.Self, tween.space);
            Assert.AreEqual(0, tween.colorSlot);
            Assert.IsFalse(tween.useLocal || tween.unscaledTime || tween.hasBody || tween.running);
        }

        [Test]
        public void AWholeDurationWorksAndASixtyFourBitOneIsAnInvalidCast()
        {
            Assert.AreEqual(2f, Launch(Make("whole"), "place", Vector3.one, "duration", 2).duration);
            GameObject target = Make("long");
            var errors = Logged(LogType.Exception, () => Tween.TravelTo(target, Tween.MakeArgs("place", Vector3.one, "duration", 2L)));
            Assert.AreEqual(1, errors.Count, string.Join("\n", errors.ToArray()));
            StringAssert.Contains("InvalidCastException", errors[0]);
            Tween tween = OnlyTween(target);
            Assert.AreEqual(0f, tween.duration);
            Assert.IsNull(tween.easingFn);
        }

        [TestCase("easing", "quadinout", (int)Tween.Easing.QuadInOut)]
        [TestCase("easing", "BOUNCEOUT", (int)Tween.Easing.BounceOut)]
        [TestCase("loopmode", "alternate", (int)Tween.LoopMode.Alternate)]
        [TestCase("coordspace", "World", (int)Space.World)]
        [TestCase("colorslot", "_tintcolor", (int)Tween.ColorSlot._TintColor)]
        public void EnumerationsTakeTheirMemberNamesInAnyCase(string key, string name, int expected)
        {
            Tween tween = null;
            Assert.IsEmpty(Logged(LogType.Warning, () => tween = Launch(Make("named"), "place", Vector3.one, key, name)));
            Assert.AreEqual(expected, Setting(tween, key));
        }

        [TestCase("easing", "sideways", (int)Tween.Easing.ExpoOut)]
        [TestCase("easing", 3, (int)Tween.Easing.ExpoOut)]
        [TestCase("easing", "1", (int)Tween.Easing.ExpoOut)]
        [TestCase("loopmode", "forever", (int)Tween.LoopMode.None)]
        [TestCase("coordspace", "nowhere", (int)Space.Self)]
        [TestCase("colorslot", "_Gloss", 0)]
        public void AnUnknownNameFallsBackWithOneWarning(string key, object value, int expected)
        {
            Tween tween = null;
            var warnings = Logged(LogType.Warning, () => tween = Launch(Make("unknown"), "place", Vector3.one, key, value));
            CollectionAssert.AreEqual(new[] { string.Format(TweenTexts.UnknownSetting, key) }, warnings);
            Assert.AreEqual(expected, Setting(tween, key));
        }

        [Test]
        public void TheEnumerationItselfIsTakenAsItIs()
        {
            Tween tween = Launch(Make("typed"), "place", Vector3.one, "easing", Tween.Easing.Spring, "loopmode", Tween.LoopMode.Restart);
            Assert.AreEqual((int)Tween.Easing.Spring, tween.easing);
            Assert.AreEqual((int)Tween.LoopMode.Restart, tween.loopMode);
        }

        static int Setting(Tween tween, string key)
        {
            switch (key)
            {
                case "easing": return tween.easing;
                case "loopmode": return tween.loopMode;
                case "coordspace": return tween.space;
                default: return tween.colorSlot;
            }
        }

        [Test]
        public void TheNewestTableOfTheObjectIsTheOneLoaded()
        {
            GameObject target = Make("twice");
            Tween.TravelTo(target, Tween.MakeArgs("place", Vector3.one, "label", "first"));
            Tween.TravelTo(target, Tween.MakeArgs("place", Vector3.one, "label", "second"));
            Tween[] tweens = TweensOn(target);
            Assert.AreEqual("first", tweens[0].label);
            Assert.AreEqual("second", tweens[1].label);
            Assert.AreEqual(2, Tween.Registry.Count);
            Assert.AreSame(tweens[1].args, Tween.Registry[0]);
        }

        [Test]
        public void ALaunchFillsOnlyTheIdAndOwnerThatAreMissing()
        {
            GameObject target = Make("given");
            GameObject other = Make("other");
            Hashtable table = Tween.MakeArgs("tweenid", "mine", "owner", target);
            Tween.Spawn(target, table);
            Assert.AreEqual("mine", OnlyTween(target).tweenId);
            Assert.AreSame(target, table["owner"]);
            Tween.Spawn(other, new Hashtable());
            Assert.AreSame(other, ((Hashtable)Tween.Registry[0])["owner"]);
            Assert.AreEqual(15, ((string)((Hashtable)Tween.Registry[0])["tweenid"]).Length);
        }
    }
}
