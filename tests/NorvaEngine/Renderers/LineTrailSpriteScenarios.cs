// Line, trail and sprite renderers as scripts use them inside the engine: the
// test program checks the native state the line scenario leaves behind.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class LineTrailSpriteScenarios
    {
        // The line the test program made (two points): a third point, an edit
        // the renderer refuses, widths, colours and local space.
        public static void EditALine(GameObject go)
        {
            LineRenderer line = go.GetComponent<LineRenderer>();
            Assert.IsNotNull(line);
            line.SetVertexCount(3);
            line.SetPosition(0, new Vector3(1, 2, 3));
            line.SetPosition(2, new Vector3(-4, 5, 0.5f));
            line.SetPosition(3, new Vector3(9, 9, 9));
            line.SetWidth(0.25f, 2f);
            line.SetColors(new Color(1f, 0.5f, 0f, 1f), new Color(2f, -1f, 0.2f, 0.5f));
            Assert.IsTrue(line.useWorldSpace);
            line.useWorldSpace = false;
            Assert.IsFalse(line.useWorldSpace);
        }

        public static void TrailSettingsStoreWhatIsSet()
        {
            GameObject go = new GameObject("Trail");
            TrailRenderer trail = go.AddComponent<TrailRenderer>();
            Assert.AreEqual(5f, trail.time);
            Assert.IsFalse(trail.autodestruct);
            trail.time = 0.75f;
            trail.startWidth = 3f;
            trail.endWidth = 0.125f;
            trail.autodestruct = true;
            Assert.AreEqual(0.75f, trail.time);
            Assert.AreEqual(3f, trail.startWidth);
            Assert.AreEqual(0.125f, trail.endWidth);
            Assert.IsTrue(trail.autodestruct);
            Object.DestroyImmediate(go);
        }

        // The sprite the test program made.
        public static void SpriteAndTintRoundTrip(Sprite sprite)
        {
            GameObject go = new GameObject("Sprite");
            SpriteRenderer renderer = go.AddComponent<SpriteRenderer>();
            Assert.IsNull(renderer.sprite);
            Assert.AreEqual(new Color(1, 1, 1, 1), renderer.color);
            renderer.sprite = sprite;
            Assert.AreSame(sprite, renderer.sprite);
            // The tint is kept as floats, unclamped; it is converted when drawn.
            renderer.color = new Color(2f, -0.5f, 0.25f, 0.5f);
            Assert.AreEqual(new Color(2f, -0.5f, 0.25f, 0.5f), renderer.color);
            renderer.sprite = null;
            Assert.IsNull(renderer.sprite);
            Object.DestroyImmediate(go);
            Assert.Throws<NullReferenceException>(delegate { renderer.color = Color.red; });
            Assert.Throws<NullReferenceException>(delegate { Sprite s = renderer.sprite; });
        }

        // Every line and trail call raises on a receiver whose native object is gone.
        public static void DestroyedLinesAndTrailsRaise()
        {
            GameObject go = new GameObject("Gone");
            LineRenderer line = go.AddComponent<LineRenderer>();
            GameObject other = new GameObject("GoneTrail");
            TrailRenderer trail = other.AddComponent<TrailRenderer>();
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(other);
            TestDelegate[] calls = new TestDelegate[] {
                () => line.SetWidth(1f, 2f),
                () => line.SetColors(Color.red, Color.blue),
                () => line.SetVertexCount(2),
                () => line.SetPosition(0, Vector3.one),
                () => { bool w = line.useWorldSpace; },
                () => line.useWorldSpace = true,
                () => { float t = trail.time; },
                () => trail.time = 1f,
                () => { float w = trail.startWidth; },
                () => trail.startWidth = 1f,
                () => { float w = trail.endWidth; },
                () => trail.endWidth = 1f,
                () => { bool a = trail.autodestruct; },
                () => trail.autodestruct = true,
            };
            for (int i = 0; i < calls.Length; i++)
                Assert.Throws<NullReferenceException>(calls[i], "call " + i);
        }
    }
}
