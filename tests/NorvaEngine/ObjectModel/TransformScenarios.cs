// Transform members inside the engine.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TransformScenarios
    {
        // Read by the native side of the test.
        public static GameObject Shared;

        static Transform Node(string name, Transform parent)
        {
            Transform t = new GameObject(name).transform;
            t.parent = parent;
            return t;
        }

        static void Near(Vector3 expected, Vector3 actual)
        {
            Assert.Less((expected - actual).magnitude, 1e-4f, "expected " + expected + " got " + actual);
        }

        public static void ChildAccessAndOutOfBounds()
        {
            Transform root = Node("root", null);
            Transform a = Node("a", root);
            Node("b", root);
            Node("c", root);
            Assert.AreEqual(3, root.childCount);
            Assert.AreEqual(3, root.GetChildCount());
            Assert.AreEqual("c", root.GetChild(2).name);
            foreach (int index in new int[] { -1, 3 })
            {
                NorvaException e = Assert.Throws<NorvaException>(() => root.GetChild(index));
                Assert.AreEqual("Transform child out of bounds", e.Message);
            }
            Assert.Throws<NorvaException>(() => a.GetChild(0));

            string seen = "";
            System.Collections.IEnumerator it = root.GetEnumerator();
            while (it.MoveNext())
                seen += ((Transform)it.Current).name;
            Assert.AreEqual("abc", seen);
            Assert.Throws<NorvaException>(() => { object current = it.Current; });
            it.Reset();
            Assert.IsTrue(it.MoveNext());
            Assert.AreEqual("a", ((Transform)it.Current).name);

            a.SetSiblingIndex(1000);
            Assert.AreEqual(2, a.GetSiblingIndex());
            a.SetSiblingIndex(-5);
            Assert.AreEqual(0, a.GetSiblingIndex());
            Assert.AreEqual(root, a.root);
            Assert.IsTrue(a.IsChildOf(root));
            Assert.IsFalse(root.IsChildOf(a));
            Assert.Throws<NullReferenceException>(() => a.IsChildOf(null));

            root.DetachChildren();
            Assert.AreEqual(0, root.childCount);
            Assert.IsNull(a.parent);
            TestNative.DestroyNow(root.gameObject);
        }

        public static void FindBacktracksPastAnEarlierMatch()
        {
            Transform root = Node("root", null);
            Node("a", root);
            Transform second = Node("a", root);
            Transform b = Node("b", second);
            Assert.AreEqual(b, root.Find("a/b"));
            Assert.AreEqual(b, root.FindChild("a/b"));
            Assert.AreEqual(root, root.Find(""));
            Assert.IsNull(root.Find("a/c"));
            TestNative.DestroyNow(root.gameObject);
        }

        public static void PoseMembers()
        {
            Transform parent = Node("parent", null);
            Transform t = Node("t", parent);
            parent.position = new Vector3(1f, 2f, 3f);
            t.localPosition = new Vector3(1f, 0f, 0f);
            Near(new Vector3(2f, 2f, 3f), t.position);
            parent.localScale = new Vector3(2f, 2f, 2f);
            Near(new Vector3(3f, 2f, 3f), t.position);
            Near(new Vector3(2f, 2f, 2f), t.lossyScale);
            parent.localScale = Vector3.one;

            // Translate in self space follows the rotation.
            t.localPosition = Vector3.zero;
            t.rotation = Quaternion.Euler(0f, 90f, 0f);
            t.Translate(new Vector3(1f, 0f, 0f), Space.Self);
            Near(new Vector3(1f, 2f, 2f), t.position);
            t.Translate(new Vector3(1f, 0f, 0f), Space.World);
            Near(new Vector3(2f, 2f, 2f), t.position);

            // An orbit of 90 degrees about y.
            t.rotation = Quaternion.identity;
            t.position = new Vector3(1f, 0f, 0f);
            t.RotateAround(Vector3.zero, Vector3.up, 90f);
            Near(new Vector3(0f, 0f, -1f), t.position);
            Near(new Vector3(0f, 90f, 0f), t.eulerAngles);

            // Looking straight up.
            t.position = Vector3.zero;
            t.LookAt(new Vector3(0f, 5f, 0f));
            Near(Vector3.up, t.forward);
            Quaternion before = t.rotation;
            t.LookAt(t.position);
            Assert.AreEqual(before, t.rotation);
            t.LookAt((Transform)null);
            Assert.AreEqual(before, t.rotation);

            // A zero axis turns nothing.
            t.rotation = Quaternion.identity;
            t.RotateAroundLocal(Vector3.zero, 1f);
            Assert.AreEqual(Quaternion.identity, t.localRotation);
            t.Rotate(Vector3.up, 180f);
            Near(new Vector3(0f, 0f, -1f), t.forward);

            Near(new Vector3(0f, 0f, 0f), t.worldToLocalMatrix.MultiplyPoint3x4(t.position));
            t.hasChanged = true;
            Assert.IsTrue(t.hasChanged);
            t.hasChanged = false;
            Assert.IsFalse(t.hasChanged);

            // Making a transform the child of its own child does nothing.
            parent.parent = t;
            Assert.IsNull(parent.parent);
            TestNative.DestroyNow(parent.gameObject);
        }

        // The native side then checks the engine's transform.
        public static void PlaceShared()
        {
            Shared = new GameObject("shared");
            Shared.transform.position = new Vector3(4f, 5f, 6f);
            Shared.transform.localScale = new Vector3(1f, 2f, 3f);
            Shared.transform.localEulerAngles = new Vector3(0f, 90f, 0f);
        }
    }
}
