// Paths: the curve's points and length, putting an object on it, and drawing
// it as gizmo lines (counted through the host's recording) or as handles.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenPathTests : TweenFixture
    {
        static readonly Vector3[] Bend = { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f) };
        static readonly Vector3[] Square = { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f), new Vector3(0f, 1f, 0f), Vector3.zero };

        [TearDown]
        public void StopRecording() { TweenFrames.RecordGizmoLines(false); }

        [Test]
        public void PointsOfTheCurveShareTheFractionEqually()
        {
            Vector3[] two = { Vector3.zero, new Vector3(1f, 0f, 0f) };
            Vector3[] uneven = { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(3f, 0f, 0f) };
            Assert.AreEqual(new Vector3(0.5f, 0f, 0f), Tween.SamplePath(two, 0.5f));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), Tween.SamplePath(uneven, 0.5f));
            Assert.AreEqual(new Vector3(3f, 0f, 0f), Tween.SamplePath(uneven, 1f));
            Assert.AreEqual(new Vector3(4f, 0f, 0f), Tween.SamplePath(uneven, 1.5f));
            Assert.AreEqual(new Vector3(0.5625f, -0.0625f, 0f), Tween.SamplePath(Bend, 0.25f));
            Assert.AreEqual(new Vector3(0.5f, -0.125f, 0f), Tween.SamplePath(Square, 0.125f));
            Assert.Throws<IndexOutOfRangeException>(() => Tween.SamplePath(two, -0.1f));
            Assert.Throws<IndexOutOfRangeException>(() => Tween.SamplePath(new[] { Vector3.one }, 0.5f));
        }

        [Test]
        public void TheLengthIsThatOfTwentyChordsAPoint()
        {
            Assert.AreEqual(1f, Tween.MeasurePath(new[] { Vector3.zero, new Vector3(1f, 0f, 0f) }), 1e-5f);
            Assert.AreEqual(3f, Tween.MeasurePath(new[] { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(3f, 0f, 0f) }), 1e-4f);
            Assert.AreEqual(2.0428f, Tween.MeasurePath(Bend), 1e-4f);
            Assert.AreEqual(4.2031f, Tween.MeasurePath(Square), 1e-4f);
        }

        [Test]
        public void TransformPathsAreReadAtTheCall()
        {
            GameObject first = Make("first"), second = Make("second"), placed = Make("placed");
            second.transform.position = new Vector3(2f, 0f, 0f);
            Transform[] path = { first.transform, second.transform };
            Tween.PlaceOnPath(placed, path, 0.5f);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), placed.transform.position);
            second.transform.position = new Vector3(0f, 4f, 0f);
            Assert.AreEqual(new Vector3(0f, 2f, 0f), Tween.SamplePath(path, 0.5f));
            Assert.AreEqual(4f, Tween.MeasurePath(path), 1e-4f);
            Tween.PlaceOnPath(placed.transform, Bend, 1f);
            Assert.AreEqual(new Vector3(1f, 1f, 0f), placed.transform.position);
        }

        [Test]
        public void ACurveOfThreePointsIsSixtyWhiteLines()
        {
            TweenFrames.RecordGizmoLines(true);
            Tween.ShowCurve(Bend);
            Assert.AreEqual(60, TweenFrames.GizmoLineCount());
            for (int i = 0; i < 60; i++)
                Assert.AreEqual(Color.white, TweenFrames.RecordedLine(i).color);
            // From the new sample back to the previous one, ending on the last point.
            Assert.AreEqual(Bend[2], TweenFrames.RecordedLine(59).from);
            Assert.AreEqual(Bend[0], TweenFrames.RecordedLine(0).to);
        }

        [Test]
        public void APolylineIsOneLineASegmentInTheGivenColour()
        {
            TweenFrames.RecordGizmoLines(true);
            Tween.ShowPolylineAsGizmo(Bend, Color.red);
            Assert.AreEqual(2, TweenFrames.GizmoLineCount());
            TweenFrames.Line second = TweenFrames.RecordedLine(1);
            Assert.AreEqual(Bend[1], second.from);
            Assert.AreEqual(Bend[2], second.to);
            Assert.AreEqual(Color.red, second.color);
            Tween.ShowPolyline(new Vector3[0]);
            Tween.ShowCurve(new Transform[0]);
            Assert.AreEqual(2, TweenFrames.GizmoLineCount());
        }

        [Test]
        public void HandlesDrawNothingAndSaySoPerSegment()
        {
            TweenFrames.RecordGizmoLines(true);
            Vector3[] four = { Vector3.zero, Vector3.one, Vector3.up, Vector3.right };
            var errors = Logged(LogType.Error, () => Tween.ShowPolylineAsHandle(four));
            Assert.AreEqual(3, errors.Count);
            Assert.That(errors.TrueForAll(e => e == TweenTexts.HandleLines));
            errors = Logged(LogType.Error, () => Tween.ShowCurveAsHandle(Bend));
            Assert.AreEqual(60, errors.Count);
            Assert.That(errors.TrueForAll(e => e == TweenTexts.HandleCurves));
            Assert.AreEqual(0, TweenFrames.GizmoLineCount());
        }
    }
}
