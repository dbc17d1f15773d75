// The tween benchmark's scene: 1,000 objects with a TravelTo tween each
// (QuadInOut, too long to end), and 1,000 others moved by one script whose
// plain loop evaluates the same curve and writes the same positions. One side
// is active at a time.
using NorvaEngine;

namespace NorvaEngine.Tests
{
    public static class TweenBench
    {
        static GameObject tweened, looped;

        static Vector3 Goal(int i) { return new Vector3(i * 0.01f, 1f, 2f); }

        public static void Setup(int count)
        {
            // Tweens are added by class name: the first add by type makes the class's script asset.
            GameObject holder = new GameObject("script asset");
            holder.SetActive(false);
            holder.AddComponent(typeof(Tween));
            Object.DestroyImmediate(holder);

            tweened = new GameObject("tweened");
            looped = new GameObject("looped");
            Transform[] moved = new Transform[count];
            Vector3[] goals = new Vector3[count];
            for (int i = 0; i < count; i++)
            {
                GameObject target = new GameObject("tween target");
                target.transform.parent = tweened.transform;
                Tween.TravelTo(target, Tween.MakeArgs("place", Goal(i), "duration", 1e6f, "easing", "QuadInOut"));
                GameObject plain = new GameObject("loop target");
                plain.transform.parent = looped.transform;
                moved[i] = plain.transform;
                goals[i] = Goal(i);
            }
            looped.AddComponent<PlainTravel>().Move(moved, goals, 1e6f);
        }

        // 1: the tweens run, the loop rests; 0: the other way round.
        public static void Show(int tweens)
        {
            tweened.SetActive(tweens != 0);
            looped.SetActive(tweens == 0);
        }

        public static int RunningTweens()
        {
            int running = 0;
            foreach (Tween tween in tweened.GetComponentsInChildren<Tween>(true))
                if (tween.running)
                    running++;
            return running;
        }
    }

    public class PlainTravel : MonoBehaviour
    {
        Transform[] moved;
        Vector3[] starts, goals;
        float elapsed, duration;

        public void Move(Transform[] targets, Vector3[] ends, float seconds)
        {
            moved = targets;
            goals = ends;
            duration = seconds;
            starts = new Vector3[targets.Length];
            for (int i = 0; i < targets.Length; i++)
                starts[i] = targets[i].position;
        }

        static float QuadInOut(float s, float e, float t)
        {
            float d = e - s;
            float u = t / 0.5f;
            if (u < 1f)
                return d / 2f * u * u + s;
            u -= 1f;
            return -d / 2f * (u * (u - 2f) - 1f) + s;
        }

        void Update()
        {
            float progress = elapsed / duration;
            for (int i = 0; i < moved.Length; i++)
            {
                Vector3 s = starts[i], e = goals[i];
                moved[i].position = new Vector3(QuadInOut(s.x, e.x, progress), QuadInOut(s.y, e.y, progress), QuadInOut(s.z, e.z, progress));
            }
            elapsed += Time.deltaTime;
        }
    }
}
