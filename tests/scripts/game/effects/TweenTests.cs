// What the tween fixtures share: frames stepped through the host's player loop,
// the gizmo lines it records, and a base fixture that leaves no object, tween
// or overlay behind for the next test.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TweenFrames
    {
        // One frame of the player loop after the clock moved by the seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step(float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordGizmoLines(bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GizmoLineCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GizmoLine(int index, float[] values);

        public struct Line
        {
            public Vector3 from, to;
            public Color color;
        }

        public static Line RecordedLine(int index)
        {
            float[] v = new float[10];
            GizmoLine(index, v);
            return new Line { from = new Vector3(v[0], v[1], v[2]), to = new Vector3(v[3], v[4], v[5]), color = new Color(v[6], v[7], v[8], v[9]) };
        }

        public static void Run(int frames, float seconds)
        {
            for (int i = 0; i < frames; i++)
                Step(seconds);
        }
    }

    public abstract class TweenFixture
    {
        // Binary-exact frame times.
        public const float Frame = 0.0625f;

        readonly List<GameObject> made = new List<GameObject>();
        static bool s_ScriptKnown;

        [SetUp]
        public void StartClean()
        {
            // Tweens are added by class name, which needs the class's script asset:
            // the host's data lists none, so the first add by type makes it.
            if (!s_ScriptKnown)
            {
                GameObject holder = new GameObject("script asset");
                holder.SetActive(false);
                holder.AddComponent(typeof(Tween));
                Object.DestroyImmediate(holder);
                s_ScriptKnown = true;
            }
            Tween.Registry.Clear();
            // Anything an earlier fixture left destroyed goes now.
            TweenFrames.Step(Frame);
        }

        [TearDown]
        public void LeaveNothing()
        {
            foreach (GameObject gameObject in made)
                if (gameObject != null)
                    Object.DestroyImmediate(gameObject);
            made.Clear();
            if (Tween.FadeOverlay)
                Object.DestroyImmediate(Tween.FadeOverlay);
            Tween.Registry.Clear();
        }

        public GameObject Make(string name)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            return gameObject;
        }

        public GameObject MakeChild(string name, GameObject parent)
        {
            GameObject child = Make(name);
            child.transform.parent = parent.transform;
            return child;
        }

        // The tweens on the object, in component order.
        public static Tween[] TweensOn(GameObject gameObject) { return gameObject.GetComponents<Tween>(); }

        public static Tween OnlyTween(GameObject gameObject)
        {
            Tween[] tweens = TweensOn(gameObject);
            Assert.AreEqual(1, tweens.Length, "tweens on " + gameObject.name);
            return tweens[0];
        }

        // The lines logged while the action ran, of the given kind.
        public static List<string> Logged(LogType type, Action action)
        {
            List<string> lines = new List<string>();
            foreach (ScriptLog.Line line in ScriptLog.Lines(action))
                if (line.type == type)
                    lines.Add(line.message);
            return lines;
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Assert.That((expected - actual).magnitude <= tolerance, "{0}: expected {1}, got {2}", what, Show(expected), Show(actual));
        }

        public static string Show(Vector3 v) { return string.Format("({0:R}, {1:R}, {2:R})", v.x, v.y, v.z); }
    }

    // Collects the messages a tween sends back.
    public class TweenListener : MonoBehaviour
    {
        public readonly List<string> heard = new List<string>();
        public readonly List<object> values = new List<object>();

        void Begun(object value) { Note("begun", value); }
        void Stepped(object value) { Note("stepped", value); }
        void Finished(object value) { Note("finished", value); }

        void Note(string what, object value)
        {
            heard.Add(what);
            values.Add(value);
        }

        public int Count(string what) { return heard.FindAll(h => h == what).Count; }
    }
}
