// The tween benchmark's scene, three sets of 1,000 objects of which one is
// active at a time: a TravelTo tween each (QuadInOut, too long to end); a bare
// script each with the tween's three per-frame messages that writes the same
// eased position; and one script whose plain loop evaluates the same curve and
// writes the same positions for all of them.
using NorvaEngine;

namespace NorvaEngine.Tests
{
    public static class TweenBench
    {
        // The plain loop, the tweens, the bare scripts.
        static readonly GameObject[] sides = new GameObject[3];

        static Vector3 Goal(int i) { return new Vector3(i * 0.01f, 1f, 2f); }

        static Transform Child(int side, string name)
        {
            Transform child = new GameObject(name).transform;
            child.parent = sides[side].transform;
            return child;
        }

        public static void Setup(int count)
        {
            // Tweens are added by class name: the first add by type makes the class's script asset.
            GameObject holder = new GameObject("script asset");
            holder.SetActive(false);
            holder.AddComponent(typeof(Tween));
            Object.DestroyImmediate(holder);

            sides[0] = new GameObject("looped");
            sides[1] = new GameObject("tweened");
            sides[2] = new GameObject("bare");
            Transform[] moved = new Transform[count];
            Vector3[] goals = new Vector3[count];
            for (int i = 0; i < count; i++)
            {
                moved[i] = Child(0, "loop target");
                goals[i] = Goal(i);
                Tween.TravelTo(Child(1, "tween target").gameObject, Tween.MakeArgs("place", Goal(i), "duration", 1e6f, "easing", "QuadInOut"));
                Child(2, "bare target").gameObject.AddComponent<BareTravel>().goal = Goal(i);
            }
            sides[0].AddComponent<PlainTravel>().Move(moved, goals);
        }

        public static void Show(int side)
        {
            for (int i = 0; i < sides.Length; i++)
                sides[i].SetActive(i == side);
        }

        public static int RunningTweens()
        {
            int running = 0;
            foreach (Tween tween in sides[1].GetComponentsInChildren<Tween>(true))
                if (tween.running)
                    running++;
            return running;
        }

        public const float Duration = 1e6f;

        public static float QuadInOut(float s, float e, float t)
        {
            float d = e - s;
            float u = t / 0.5f;
            if (u < 1f)
                return d / 2f * u * u + s;
            u -= 1f;
            return -d / 2f * (u * (u - 2f) - 1f) + s;
        }
    }

    public class PlainTravel : MonoBehaviour
    {
        Transform[] moved;
        Vector3[] starts, goals;
        float elapsed;

        public void Move(Transform[] targets, Vector3[] ends)
        {
            moved = targets;
            goals = ends;
            starts = new Vector3[targets.Length];
            for (int i = 0; i < targets.Length; i++)
                starts[i] = targets[i].position;
        }

        void Update()
        {
            float progress = elapsed / TweenBench.Duration;
            for (int i = 0; i < moved.Length; i++)
            {
                Vector3 s = starts[i], e = goals[i];
                moved[i].position = new Vector3(TweenBench.QuadInOut(s.x, e.x, progress), TweenBench.QuadInOut(s.y, e.y, progress),
                                                TweenBench.QuadInOut(s.z, e.z, progress));
            }
            elapsed += Time.deltaTime;
        }
    }

    // What a component per moving object costs at least: the tween's three
    // messages, the late and fixed ones doing nothing, and the same write.
    public class BareTravel : MonoBehaviour
    {
        public Vector3 goal;
        Transform moved;
        Vector3 start;
        float elapsed;
        bool running;

        void Awake()
        {
            moved = transform;
            start = moved.position;
            running = true;
        }

        void Update()
        {
            if (!running)
                return;
            float progress = elapsed / TweenBench.Duration;
            moved.position = new Vector3(TweenBench.QuadInOut(start.x, goal.x, progress), TweenBench.QuadInOut(start.y, goal.y, progress),
                                         TweenBench.QuadInOut(start.z, goal.z, progress));
            elapsed += Time.deltaTime;
        }

        void LateUpdate()
        {
            if (running && elapsed < 0f)
                running = false;
        }

        void FixedUpdate()
        {
            if (running && elapsed < 0f)
                running = false;
        }
    }
}
