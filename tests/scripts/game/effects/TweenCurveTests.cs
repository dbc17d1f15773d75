// The easing curves and the tween's small numbers: the values the curves are
// known for, their selection, and a table of every curve at fractions from
// -0.25 to 1.25 (and both sides of each branch point) that numpy recomputes in
// float32.
using System;
using System.IO;
using System.Text;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenCurveTests : TweenFixture
    {
        // A tween that never wakes: its curves and selection, nothing else.
        static Tween Scratch(GameObject holder)
        {
            holder.SetActive(false);
            return (Tween)holder.AddComponent(typeof(Tween));
        }

        static Tween.EasingFn Curve(Tween tween, int easing)
        {
            tween.easing = easing;
            tween.easingFn = null;
            tween.PickEasing();
            return tween.easingFn;
        }

        [Test]
        public void EveryMemberBelowKickSelectsItsCurveAndTheRestSelectNone()
        {
            Tween tween = Scratch(Make("scratch"));
            string[] names = Enum.GetNames(typeof(Tween.Easing));
            Assert.AreEqual(33, names.Length);
            for (int i = 0; i < 32; i++)
                Assert.AreEqual("Ease" + names[i], Curve(tween, i).Method.Name, "easing {0}", i);
            Assert.IsNull(Curve(tween, (int)Tween.Easing.Kick));
            Assert.IsNull(Curve(tween, 99));
            Assert.IsNull(Curve(tween, -1));
        }

        [Test]
        public void TheCurvesEndsAndTheirKnownValues()
        {
            Tween tween = Scratch(Make("scratch"));
            // ExpoOut falls 1/1024 of the way short; ExpoIn starts 1/1024 in.
            Assert.AreEqual(2f + 4f * (1f - 1f / 1024f), tween.EaseExpoOut(2f, 6f, 1f));
            Assert.AreEqual(2f + 4f / 1024f, tween.EaseExpoIn(2f, 6f, 0f));
            foreach (Tween.EasingFn exact in new Tween.EasingFn[] { tween.EaseElasticIn, tween.EaseElasticOut })
            {
                Assert.AreEqual(2f, exact(2f, 6f, 0f), exact.Method.Name);
                Assert.AreEqual(6f, exact(2f, 6f, 1f), exact.Method.Name);
            }
            Assert.AreEqual(2f, tween.EaseElasticInOut(2f, 6f, 0f));
            Assert.AreEqual(6f, tween.EaseElasticInOut(2f, 6f, 1f));
            // Only Linear and Spring clamp.
            Assert.AreEqual(2f, tween.EaseLinear(2f, 6f, -0.25f));
            Assert.AreEqual(6f, tween.EaseLinear(2f, 6f, 1.25f));
            Assert.AreEqual(tween.EaseSpring(2f, 6f, 1f), tween.EaseSpring(2f, 6f, 1.25f));
            Assert.AreEqual(tween.EaseSpring(2f, 6f, 0f), tween.EaseSpring(2f, 6f, -0.25f));
            Assert.AreEqual(1.5625f, tween.EaseQuadIn(0f, 1f, 1.25f));
            Assert.AreEqual(-0.5625f, tween.EaseQuadOut(0f, 1f, -0.25f));
        }

        [TestCase(350f, 10f, 0.5f, 360f)]
        [TestCase(10f, 350f, 0.5f, 0f)]
        [TestCase(350f, 10f, 1f, 370f)]
        [TestCase(10f, 350f, 1f, -10f)]
        [TestCase(0f, 180f, 1f, 180f)]
        [TestCase(180f, 0f, 1f, 0f)]
        [TestCase(30f, 90f, 0.5f, 60f)]
        public void AnglesTakeTheShorterWay(float start, float end, float fraction, float expected)
        {
            Assert.AreEqual(expected, Tween.AngleLerp(start, end, fraction));
        }

        [Test]
        public void TheKickWaveIsZeroAtBothEndsAndDecays()
        {
            Assert.AreEqual(0f, Tween.KickWave(3f, 0f));
            Assert.AreEqual(0f, Tween.KickWave(3f, 1f));
            float expected = 3f * Mathf.Pow(2f, -5f) * Mathf.Sin(0.5f * (float)(Math.PI * 2.0) / 0.3f);
            Assert.AreEqual(expected, Tween.KickWave(3f, 0.5f));
            Assert.AreEqual(-Tween.KickWave(3f, 0.3f), Tween.KickWave(-3f, 0.3f));
        }

        [Test]
        public void SmoothingStepsMoveBySpeedTimesTheFrame()
        {
            TweenFrames.Step(Frame);
            Assert.AreEqual(Frame, Time.deltaTime);
            Assert.AreEqual(1.25f, Tween.StepFloat(0f, 10f, 2f));
            Assert.AreEqual(new Vector2(1.25f, -1.25f), Tween.StepVector2(Vector2.zero, new Vector2(10f, -10f), 2f));
            Assert.AreEqual(new Vector3(1.25f, 0f, 2.5f), Tween.StepVector3(Vector3.zero, new Vector3(10f, 0f, 20f), 2f));
            Rect stepped = Tween.StepRect(new Rect(0f, 0f, 0f, 0f), new Rect(10f, 20f, 30f, 40f), 2f);
            Assert.AreEqual(new Rect(1.25f, 2.5f, 3.75f, 5f), stepped);
        }

        [Test]
        public void ASplineCopiesItsPointsAndRunsFromTheSecondToTheNextToLast()
        {
            Vector3[] points = { new Vector3(-1f, 0f, 0f), new Vector3(0f, 0f, 0f), new Vector3(1f, 2f, 0f), new Vector3(3f, 2f, 0f), new Vector3(4f, 2f, 0f) };
            TweenSpline spline = new TweenSpline(points);
            points[1] = new Vector3(9f, 9f, 9f);
            Assert.AreEqual(new Vector3(0f, 0f, 0f), spline.PointAt(0f));
            Assert.AreEqual(new Vector3(3f, 2f, 0f), spline.PointAt(1f));
            Assert.AreEqual(new Vector3(1f, 2f, 0f), spline.PointAt(0.5f));
            Assert.Throws<IndexOutOfRangeException>(() => spline.PointAt(-0.1f));
            Assert.Throws<IndexOutOfRangeException>(() => new TweenSpline(new Vector3[3]).PointAt(0.5f));
        }

        // Fractions for the table: -0.25 .. 1.25 in 1/400 steps, and the floats on
        // both sides of every bound a curve branches at.
        static float[] TableFractions()
        {
            System.Collections.Generic.List<float> fractions = new System.Collections.Generic.List<float>();
            for (int i = 0; i <= 600; i++)
                fractions.Add((float)(-0.25 + i / 400.0));
            float[] bounds = { 0f, 0.5f, 1f, 1f / 2.75f, 2f / 2.75f, (float)(2.5 / 2.75), 0.25f, 0.75f };
            foreach (float bound in bounds)
                for (int step = -2; step <= 2; step++)
                    fractions.Add(Bits.ToFloat(Bits.Of(bound) + (bound == 0f && step < 0 ? 0 : step)));
            return fractions.ToArray();
        }

        // One line per value: easing, then start, end, fraction and value as float bits.
        public static void WriteTable()
        {
            string path = Environment.GetEnvironmentVariable("NORVA_TWEEN_CURVE_TABLE");
            GameObject holder = new GameObject("curves");
            try
            {
                Tween tween = Scratch(holder);
                float[][] ends = { new float[] { 0f, 1f }, new float[] { 2f, -3f }, new float[] { -1.5f, 4.25f }, new float[] { 350f, 10f } };
                StringBuilder table = new StringBuilder();
                for (int easing = 0; easing < 32; easing++)
                {
                    Tween.EasingFn curve = Curve(tween, easing);
                    foreach (float[] pair in ends)
                        foreach (float t in TableFractions())
                            table.Append(easing).Append(' ').Append(Bits.Hex(pair[0], pair[1], t, curve(pair[0], pair[1], t))).Append('\n');
                }
                File.WriteAllText(path, table.ToString());
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }
    }
}
