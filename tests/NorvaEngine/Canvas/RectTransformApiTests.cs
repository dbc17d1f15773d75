// The managed rect transform: layout helpers over the native values, corner
// queries, messages to the subtree in order, and the rectangle utilities.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Records the game objects that received "OnRectTransformDimensionsChange", in order.
    public class DimensionsRecorder : MonoBehaviour
    {
        public static List<string> received = new List<string>();

        void OnRectTransformDimensionsChange() { received.Add(name); }
    }

    [TestFixture]
    public class RectTransformApiTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        RectTransform NewRect(string name, Transform parent)
        {
            GameObject go = made.Keep(new GameObject(name));
            RectTransform rect = go.AddComponent<RectTransform>();
            if (parent != null)
                rect.SetParent(parent, false);
            return rect;
        }

        [Test]
        public void DefaultsUnderAPlainTransform()
        {
            Transform parent = made.Keep(new GameObject("Parent")).transform;
            RectTransform rect = NewRect("Child", parent);
            Assert.AreEqual(new Rect(-50f, -50f, 100f, 100f), rect.rect);
            Assert.AreEqual(Vector2.zero, rect.anchoredPosition);
        }

        // Edge, inset, size: anchors on that axis, size delta and anchored position.
        [TestCase(RectTransform.Edge.Top, 1, 1f, -35f)]
        [TestCase(RectTransform.Edge.Bottom, 1, 0f, 35f)]
        [TestCase(RectTransform.Edge.Left, 0, 0f, 35f)]
        [TestCase(RectTransform.Edge.Right, 0, 1f, -35f)]
        [TestCase((RectTransform.Edge)7, 0, 0f, 35f)]
        public void InsetAndSizeFromAParentEdge(RectTransform.Edge edge, int axis, float anchor, float position)
        {
            RectTransform rect = NewRect("Rect", null);
            rect.SetInsetAndSizeFromParentEdge(edge, 10f, 50f);
            Assert.AreEqual(anchor, rect.anchorMin[axis]);
            Assert.AreEqual(anchor, rect.anchorMax[axis]);
            Assert.AreEqual(50f, rect.sizeDelta[axis]);
            Assert.AreEqual(position, rect.anchoredPosition[axis]);
        }

        [Test]
        public void SizeWithCurrentAnchorsWithoutARectParentIsTheSize()
        {
            RectTransform rect = NewRect("Rect", made.Keep(new GameObject("Plain")).transform);
            rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, 42f);
            Assert.AreEqual(42f, rect.sizeDelta.y);
        }

        [Test]
        public void OffsetsReadBackAndLeaveTheOtherCorner()
        {
            RectTransform rect = NewRect("Rect", null);
            rect.pivot = new Vector2(0.25f, 0.75f);
            Vector2 max = rect.offsetMax;
            rect.offsetMin = new Vector2(-30f, -20f);
            Assert.AreEqual(new Vector2(-30f, -20f), rect.offsetMin);
            Assert.AreEqual(max, rect.offsetMax);
            Vector2 min = rect.offsetMin;
            rect.offsetMax = new Vector2(70f, 12f);
            Assert.AreEqual(new Vector2(70f, 12f), rect.offsetMax);
            Assert.AreEqual(min, rect.offsetMin);
        }

        [Test]
        public void CornerArraysOfFewerThanFourAreLeftAlone()
        {
            RectTransform rect = NewRect("Rect", null);
            Vector3[] three = { Vector3.one, Vector3.one, Vector3.one };
            List<string> log = ScriptLog.During(() => rect.GetWorldCorners(three));
            Assert.AreEqual(1, log.Count);
            CollectionAssert.AreEqual(new[] { Vector3.one, Vector3.one, Vector3.one }, three);
            Vector3[] six = new Vector3[6];
            six[4] = six[5] = Vector3.one;
            rect.GetWorldCorners(six);
            Assert.AreEqual(new Vector3(-50f, -50f, 0f), six[0]);
            Assert.AreEqual(new Vector3(50f, 50f, 0f), six[2]);
            Assert.AreEqual(Vector3.one, six[5]);
        }

        [Test]
        public void DimensionChangesReachTheDeepestFirstAndTheChangedOneLast()
        {
            RectTransform parent = NewRect("Parent", null);
            RectTransform child = NewRect("Child", parent);
            RectTransform grandchild = NewRect("Grandchild", child);
            foreach (RectTransform r in new[] { child, grandchild })
            {
                r.anchorMin = Vector2.zero;
                r.anchorMax = Vector2.one;
            }
            foreach (RectTransform r in new[] { parent, child, grandchild })
                r.gameObject.AddComponent<DimensionsRecorder>();
            DimensionsRecorder.received.Clear();
            parent.sizeDelta = new Vector2(300f, 200f);
            CollectionAssert.AreEqual(new[] { "Grandchild", "Child", "Parent" }, DimensionsRecorder.received);
            DimensionsRecorder.received.Clear();
            parent.sizeDelta = new Vector2(300f + 5e-5f, 200f);
            CollectionAssert.IsEmpty(DimensionsRecorder.received);
            parent.sizeDelta = new Vector2(300f + 1e-3f, 200f);
            CollectionAssert.AreEqual(new[] { "Grandchild", "Child", "Parent" }, DimensionsRecorder.received);
        }

        [Test]
        public void DrivenPropertiesStayEmpty()
        {
            RectTransform rect = NewRect("Rect", null);
            rect.drivenByObject = rect;
            rect.drivenProperties = DrivenTransformProperties.All;
            Assert.IsNull(rect.drivenByObject);
            Assert.AreEqual(DrivenTransformProperties.None, rect.drivenProperties);
        }

        [Test]
        public void ADestroyedRectTakesNoTouches()
        {
            RectTransform rect = NewRect("Rect", null);
            Assert.IsTrue(RectTransformUtility.RectangleContainsScreenPoint(rect, Vector2.zero, null));
            Assert.IsFalse(RectTransformUtility.RectangleContainsScreenPoint(null, Vector2.zero, null));
        }

        [Test]
        public void ScreenPointsWithoutACamera()
        {
            Ray ray = RectTransformUtility.ScreenPointToRay(null, new Vector2(3f, 4f));
            Assert.AreEqual(new Vector3(3f, 4f, -100f), ray.origin);
            Assert.AreEqual(Vector3.forward, ray.direction);
            RectTransform rect = NewRect("Rect", null);
            Vector2 local;
            Assert.IsTrue(RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, new Vector2(3f, 4f), null, out local));
            Assert.AreEqual(new Vector2(3f, 4f), local);
            // A plane behind the ray's origin is no hit.
            rect.position = new Vector3(0f, 0f, -200f);
            Vector3 world;
            Assert.IsFalse(RectTransformUtility.ScreenPointToWorldPointInRectangle(rect, new Vector2(3f, 4f), null, out world));
            Assert.AreEqual(Vector3.zero, world);
        }

        [Test]
        public void FlippingAndTransposingLayouts()
        {
            RectTransform rect = NewRect("Rect", null);
            rect.pivot = new Vector2(0.2f, 0.7f);
            rect.anchoredPosition = new Vector2(5f, 6f);
            RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, false);
            Assert.AreEqual(0.8f, rect.pivot.x, 1e-6f);
            Assert.AreEqual(new Vector2(5f, 6f), rect.anchoredPosition);
            RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, false);
            Assert.AreEqual(0.2f, rect.pivot.x, 1e-6f);
            RectTransformUtility.FlipLayoutAxes(rect, false, false);
            Assert.AreEqual(new Vector2(6f, 5f), rect.anchoredPosition);
            Bounds b = RectTransformUtility.CalculateRelativeRectTransformBounds(made.Keep(new GameObject("Empty")).transform);
            Assert.AreEqual(Vector3.zero, b.size);
        }
    }
}
