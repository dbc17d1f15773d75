// The legacy animation API as scripts use it inside the engine: clips built and
// played from scripts, queued clones, the state walk and its bounds, handles of
// deleted states, and events delivered to script methods.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the test program.
    public static class AnimationTestNative
    {
        // Advances the component to that many seconds after the current time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Advance(Animation animation, float seconds);

        // Binds a curve record on the script's own object (class, script and the
        // CRC-32 of the attribute) and keeps it for the calls below; the value type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BindScriptCurve(MonoBehaviour target, string attribute, bool reference, int customType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool WriteBoundFloat(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float ReadBoundFloat();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool WriteBoundReference(Object value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReadBoundReference();
    }

    // Fields that curves of the animator bind to.
    public class CurveTarget : MonoBehaviour
    {
        public float speed;
        public bool on;
        public int count;
        public AnimationClip clip;
        public CurveTarget other;
        public Object anything;
    }

    // Keeps what its animation events hand it.
    public class EventReceiver : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static AnimationEvent Kept;

        void Hit(AnimationEvent evt)
        {
            Kept = evt;
            Log.Add("Hit " + evt.floatParameter + " " + evt.stringParameter + " " + evt.animationState.name);
            try
            {
                evt.floatParameter = 1f;
                Log.Add("changed");
            }
            catch (NorvaException e)
            {
                Log.Add(e.Message);
            }
        }

        void Count(int n) { Log.Add("Count " + n); }
        void Say(string text) { Log.Add("Say " + text); }
        void TwoArguments(int a, int b) { Log.Add("never"); }
    }

    public static class AnimationScenarios
    {
        static AnimationClip Slide(float to)
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x",
                          new AnimationCurve(new Keyframe(0f, 0f, to, to), new Keyframe(1f, to, to, to)));
            return clip;
        }

        static Animation Actor(string name)
        {
            GameObject go = new GameObject(name);
            return go.AddComponent<Animation>();
        }

        public static void ScriptBuiltClipMovesTheTransform()
        {
            Animation animation = Actor("Slider");
            AnimationClip clip = Slide(10f);
            Assert.AreEqual(1f, clip.length);
            Assert.AreEqual(0f, clip.startTime);
            clip.frameRate = 30f;
            Assert.AreEqual(30f, clip.frameRate);
            animation.AddClip(clip, "slide");
            Assert.AreEqual(1, animation.GetClipCount());
            Assert.IsTrue(animation.Play("slide"));
            Assert.IsTrue(animation.isPlaying);
            AnimationTestNative.Advance(animation, 0.5f);
            Assert.AreEqual(5f, animation.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(0.5f, animation["slide"].time, 1e-6f);
            // Added under another name than its own: a copy of the clip, so named.
            Assert.AreEqual("slide", animation.GetClip("slide").name);
            Assert.AreNotSame(clip, animation.GetClip("slide"));
            Assert.IsNull(animation.GetClip("missing"));

            GameObject sampled = new GameObject("Sampled");
            sampled.SampleAnimation(clip, 0.25f);
            Assert.AreEqual(2.5f, sampled.transform.localPosition.x, 1e-4f);
            FreeAll(animation.gameObject, sampled);
        }

        public static void QueuedCloneAndWalk()
        {
            Animation animation = Actor("Queue");
            animation.AddClip(Slide(1f), "a");
            AnimationState a = animation["a"];
            Assert.IsTrue(a == animation["a"]);
            Assert.AreSame(a, animation["a"]);
            AnimationState clone = animation.PlayQueued("a");
            Assert.AreEqual("a - Queued Clone", clone.name);
            Assert.IsFalse(clone == a);
            List<string> names = new List<string>();
            foreach (AnimationState state in animation)
                names.Add(state.name);
            Assert.AreEqual(2, names.Count);
            Assert.Contains("a - Queued Clone", names);
            IEnumerator walk = animation.GetEnumerator();
            while (walk.MoveNext())
            {
            }
            walk.Reset();
            Assert.IsTrue(walk.MoveNext());
            FreeAll(animation.gameObject, null);
        }

        public static void StateIndexOutOfBounds()
        {
            Animation animation = Actor("Bounds");
            animation.AddClip(Slide(1f), "a");
            IEnumerator walk = animation.GetEnumerator();
            try
            {
                object unused = walk.Current;
                Assert.Fail("read before the first step: " + unused);
            }
            catch (NorvaException e)
            {
                Assert.AreEqual("Animation State out of bounds!", e.Message);
            }
            Assert.IsTrue(walk.MoveNext());
            Assert.IsFalse(walk.MoveNext());
            try
            {
                object unused = walk.Current;
                Assert.Fail("read past the last step: " + unused);
            }
            catch (NorvaException e)
            {
                Assert.AreEqual("Animation State out of bounds!", e.Message);
            }
            FreeAll(animation.gameObject, null);
        }

        public static void DeletedStateHandle()
        {
            Animation animation = Actor("Deleted");
            animation.AddClip(Slide(1f), "a");
            AnimationState a = animation["a"];
            Assert.IsTrue(a);
            animation.RemoveClip("a");
            Assert.IsFalse(a);
            Assert.IsTrue(a == null);
            try
            {
                float unused = a.time;
                Assert.Fail("read a deleted state: " + unused);
            }
            catch (NullReferenceException e)
            {
                Assert.AreEqual("GetRef", e.Message);
            }
            FreeAll(animation.gameObject, null);
        }

        public static void EventsReachScripts()
        {
            Animation animation = Actor("Eventful");
            animation.gameObject.AddComponent<EventReceiver>();
            EventReceiver.Log.Clear();
            AnimationClip clip = Slide(1f);
            AnimationEvent hit = new AnimationEvent();
            hit.time = 0.5f;
            hit.functionName = "Hit";
            hit.floatParameter = 2.5f;
            hit.stringParameter = "left";
            clip.AddEvent(hit);
            AnimationEvent count = new AnimationEvent();
            count.time = 0.25f;
            count.functionName = "Count";
            count.intParameter = 7;
            clip.AddEvent(count);
            AnimationEvent say = new AnimationEvent();
            say.time = 0.75f;
            say.functionName = "Say";
            say.data = "done";
            clip.AddEvent(say);
            AnimationEvent bad = new AnimationEvent();
            bad.time = 0.8f;
            bad.functionName = "TwoArguments";
            clip.AddEvent(bad);
            Assert.IsNull(hit.animationState);

            animation.AddClip(clip, "walk");
            animation.Play("walk");
            AnimationTestNative.Advance(animation, 0.9f);
            Assert.AreEqual(new List<string> {
                "Count 7",
                "Hit 2.5 left walk",
                "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data",
                "Say done",
            }, EventReceiver.Log);
            try
            {
                string unused = EventReceiver.Kept.functionName;
                Assert.Fail("read an event after its call: " + unused);
            }
            catch (NullReferenceException e)
            {
                Assert.AreEqual("Animation Event is out of scope", e.Message);
            }
            FreeAll(animation.gameObject, null);
        }

        static void FreeAll(GameObject a, GameObject b)
        {
            Object.DestroyImmediate(a);
            if (b != null)
                Object.DestroyImmediate(b);
        }

        public static void ScriptFieldsBind()
        {
            GameObject go = new GameObject("Bound");
            CurveTarget target = go.AddComponent<CurveTarget>();
            Assert.AreEqual(100002, AnimationTestNative.BindScriptCurve(target, "speed", false, 0));
            Assert.IsTrue(AnimationTestNative.WriteBoundFloat(3f));
            Assert.IsFalse(AnimationTestNative.WriteBoundFloat(3f));
            Assert.AreEqual(3f, target.speed);
            Assert.AreEqual(3f, AnimationTestNative.ReadBoundFloat());

            Assert.AreEqual(100001, AnimationTestNative.BindScriptCurve(target, "on", false, 0));
            Assert.IsTrue(AnimationTestNative.WriteBoundFloat(1f));
            Assert.IsTrue(target.on);
            Assert.AreEqual(-1, AnimationTestNative.BindScriptCurve(target, "count", false, 0));
            Assert.AreEqual(-1, AnimationTestNative.BindScriptCurve(target, "speed", true, 0));

            // References bind to fields typed as an engine class other than a script or the base object.
            AnimationClip clip = new AnimationClip();
            Assert.AreEqual(74, AnimationTestNative.BindScriptCurve(target, "clip", true, 0));
            Assert.IsTrue(AnimationTestNative.WriteBoundReference(clip));
            Assert.AreSame(clip, target.clip);
            Assert.AreEqual(clip.GetInstanceID(), AnimationTestNative.ReadBoundReference());
            Assert.IsFalse(AnimationTestNative.WriteBoundReference(clip));
            Assert.IsTrue(AnimationTestNative.WriteBoundReference(null));
            Assert.IsNull(target.clip);
            Assert.AreEqual(-1, AnimationTestNative.BindScriptCurve(target, "other", true, 0));
            Assert.AreEqual(-1, AnimationTestNative.BindScriptCurve(target, "anything", true, 0));
            Assert.AreEqual(-1, AnimationTestNative.BindScriptCurve(target, "clip", false, 0));

            // The enabled flag through the scripts' custom binding.
            Assert.AreEqual(100001, AnimationTestNative.BindScriptCurve(target, "m_Enabled", false, 24));
            Assert.IsFalse(AnimationTestNative.WriteBoundFloat(0f));
            Assert.IsFalse(target.enabled);
            Assert.AreEqual(0f, AnimationTestNative.ReadBoundFloat());
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(clip);
        }

        static void ExpectOutOfRange(string operation, Action call)
        {
            try
            {
                call();
                Assert.Fail(operation + " did not raise");
            }
            catch (IndexOutOfRangeException e)
            {
                Assert.AreEqual(operation, e.Message);
            }
        }

        public static void CurveEditing()
        {
            AnimationCurve curve = new AnimationCurve();
            Assert.AreEqual(0, curve.length);
            Assert.AreEqual(0, curve.keys.Length);
            Assert.AreEqual(0, curve.AddKey(0f, 0f));
            Assert.AreEqual(1, curve.AddKey(1f, 1f));
            Assert.AreEqual(-1, curve.AddKey(1f, 5f));
            // A key given whole keeps its tangents.
            Assert.AreEqual(1, curve.AddKey(new Keyframe(0.5f, 2f, 7f, 8f)));
            Assert.AreEqual(7f, curve[1].inTangent);
            Assert.AreEqual(8f, curve[1].outTangent);
            Assert.AreEqual(3, curve.length);
            Assert.AreEqual(1, curve.MoveKey(1, new Keyframe(0.75f, 3f)));
            Assert.AreEqual(0.75f, curve[1].time);
            Assert.AreEqual(3f, curve[1].value);
            curve.RemoveKey(0);
            Assert.AreEqual(2, curve.length);
            Assert.AreEqual(0.75f, curve.keys[0].time);

            ExpectOutOfRange("GetKey", () => { Keyframe k = curve[2]; });
            ExpectOutOfRange("RemoveKey", () => curve.RemoveKey(-1));
            ExpectOutOfRange("MoveKey", () => curve.MoveKey(5, new Keyframe(0f, 0f)));
            ExpectOutOfRange("SmoothTangents", () => curve.SmoothTangents(2, 0f));

            curve.preWrapMode = WrapMode.Loop;
            curve.postWrapMode = WrapMode.PingPong;
            Assert.AreEqual(WrapMode.Loop, curve.preWrapMode);
            Assert.AreEqual(WrapMode.PingPong, curve.postWrapMode);

            AnimationCurve linear = AnimationCurve.Linear(0f, 0f, 2f, 1f);
            Assert.AreEqual(2, linear.length);
            Assert.AreEqual(0f, linear[0].inTangent);
            Assert.AreEqual(0.5f, linear[0].outTangent);
            Assert.AreEqual(0.5f, linear[1].inTangent);
            Assert.AreEqual(0f, linear[1].outTangent);
            Assert.AreEqual(0.25f, linear.Evaluate(0.5f), 1e-6f);
            AnimationCurve ease = AnimationCurve.EaseInOut(0f, 0f, 1f, 1f);
            Assert.AreEqual(0f, ease[0].outTangent);
            Assert.AreEqual(0.5f, ease.Evaluate(0.5f), 1e-6f);

            Keyframe key = new Keyframe(1f, 2f);
            key.tangentMode = 3;
            Assert.AreEqual(0, key.tangentMode);
        }
    }
}
