// Component lookup, activity, layers and tags inside the engine.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ComponentScenarios
    {
        static GameObject Child(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            return go;
        }

        static string Names(IEnumerable components)
        {
            List<string> names = new List<string>();
            foreach (Component c in components)
                names.Add(c == null ? "null" : c.name);
            return string.Join(",", names.ToArray());
        }

        public static void ChildrenSearchIsDepthFirstPreOrder()
        {
            GameObject a = new GameObject("A");
            GameObject b = Child("B", a);
            Child("C", b);
            GameObject d = Child("D", a);
            Assert.AreEqual("A,B,C,D", Names(a.GetComponentsInChildren(typeof(Transform))));
            Assert.AreEqual("A,B,C,D", Names(a.GetComponentsInChildren<Transform>()));
            Assert.AreEqual("A,B,C,D", Names(a.transform.GetComponentsInChildren<Component>()));
            Assert.AreEqual(typeof(Transform[]), a.GetComponentsInChildren<Transform>().GetType());
            Assert.AreEqual(typeof(Component[]), a.GetComponentsInChildren(typeof(Transform)).GetType());
            Assert.AreEqual("D,A", Names(d.GetComponentsInParent<Transform>()));

            // Inactive objects contribute nothing unless asked, but their children are still visited.
            b.SetActive(false);
            Assert.AreEqual("A,D", Names(a.GetComponentsInChildren<Transform>()));
            Assert.AreEqual("A,B,C,D", Names(a.GetComponentsInChildren<Transform>(true)));
            Assert.IsNull(b.GetComponentInChildren(typeof(Transform)));
            Assert.AreEqual("A", a.GetComponentInChildren<Transform>().name);
            TestNative.DestroyNow(a);
        }

        public static void SingleLookupsByTypeAndName()
        {
            GameObject go = new GameObject("single");
            Assert.AreEqual(go.transform, go.GetComponent<Transform>());
            Assert.AreEqual(go.transform, go.GetComponent<Component>());
            Assert.AreEqual(go.transform, go.GetComponent(typeof(Object)));
            Assert.AreEqual(go.transform, go.transform.GetComponent<Transform>());
            Assert.AreEqual(go.transform, go.GetComponent("Transform"));
            Assert.IsNull(go.GetComponent(""));
            Assert.IsNull(go.GetComponent("NoSuchClass"));
            // An interface that no script component implements finds nothing.
            Assert.IsNull(go.GetComponent<IEnumerable>());
            Assert.IsNull(go.GetComponent<Behaviour>());
            ArgumentException e = Assert.Throws<ArgumentException>(() => go.GetComponent((Type)null));
            Assert.AreEqual("Type cannot be null.", e.Message);
            Assert.AreEqual(go.transform, go.GetComponentInParent<Transform>());
            TestNative.DestroyNow(go);
        }

        public static void ListFormsReuseTheirStorage()
        {
            GameObject a = new GameObject("A");
            Child("B", a);
            Child("C", a);
            List<Transform> list = new List<Transform>(8);
            for (int i = 0; i < 5; i++)
                list.Add(null);
            a.GetComponentsInChildren<Transform>(list);
            Assert.AreEqual(3, list.Count);
            Assert.AreEqual(8, list.Capacity);
            Assert.AreEqual("A,B,C", Names(list));
            List<Transform> small = new List<Transform>();
            a.GetComponentsInChildren<Transform>(small);
            Assert.AreEqual(3, small.Count);
            List<Component> own = new List<Component>();
            a.GetComponents(typeof(Component), own);
            Assert.AreEqual("A", Names(own));
            ArgumentException e = Assert.Throws<ArgumentException>(() => a.GetComponents<Transform>(null));
            Assert.AreEqual("The results list cannot be null", e.Message);

            // Through reflection a list of another element type gets nothing foreign.
            System.Reflection.MethodInfo fill = typeof(GameObject).GetMethod("GetComponentsForListInternal",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            List<int> numbers = new List<int> { 1, 2, 3 };
            fill.Invoke(a, new object[] { typeof(Transform), typeof(Transform), true, true, false, numbers });
            Assert.AreEqual(0, numbers.Count);
            numbers.Add(9);
            Assert.AreEqual(9, numbers[0]);
            List<string> texts = new List<string> { "x" };
            fill.Invoke(a, new object[] { typeof(Transform), typeof(Transform), true, true, false, texts });
            Assert.AreEqual(0, texts.Count);
            TestNative.DestroyNow(a);
        }

        public static void ActivityLayersAndTags()
        {
            GameObject parent = new GameObject("P");
            GameObject child = Child("K", parent);
            parent.SetActive(false);
            Assert.IsTrue(child.activeSelf);
            Assert.IsFalse(child.activeInHierarchy);
            Assert.IsFalse(child.transform.active);
            parent.active = true;
            Assert.IsTrue(child.activeInHierarchy);
            parent.SetActiveRecursively(false);
            Assert.IsFalse(child.activeSelf);
            parent.SetActiveRecursively(true);
            Assert.IsTrue(child.activeSelf);
            Assert.IsFalse(parent.isStatic);

            parent.layer = 5;
            Assert.AreEqual(5, parent.layer);
            parent.layer = 32;
            parent.layer = -1;
            Assert.AreEqual(5, parent.layer);

            Assert.AreEqual("Untagged", parent.tag);
            parent.tag = "Player";
            Assert.AreEqual("Player", parent.tag);
            Assert.IsTrue(parent.CompareTag("Player"));
            Assert.IsTrue(parent.transform.CompareTag("Player"));
            Assert.IsFalse(child.CompareTag("Player"));
            child.transform.tag = "Player";
            Assert.AreEqual("Player", child.tag);
            NorvaException e = Assert.Throws<NorvaException>(() => parent.CompareTag("Nope"));
            Assert.AreEqual("Tag: Nope is not defined!", e.Message);
            e = Assert.Throws<NorvaException>(() => parent.tag = "Nope");
            Assert.AreEqual("Tag: Nope is not defined!", e.Message);
            Assert.AreEqual("Player", parent.tag);
            TestNative.DestroyNow(parent);
        }

        // A transform that belongs to no game object.
        public static void DetachedComponentRaises(Object detached)
        {
            Component component = (Component)detached;
            Assert.IsNull(component.gameObject);
            Assert.IsFalse(component.active);
            foreach (TestDelegate call in new TestDelegate[] {
                () => { Transform t = component.transform; },
                () => component.GetComponent(typeof(Transform)),
                () => component.GetComponents(typeof(Transform)),
                () => { string tag = component.tag; },
                () => component.CompareTag("Untagged"),
            })
            {
                NorvaException e = Assert.Throws<NorvaException>(call);
                Assert.AreEqual("The component is not attached to any game object!", e.Message);
            }
            // The forwarding members call into a null game object.
            Assert.Throws<NullReferenceException>(() => component.GetComponent("Transform"));
            Assert.Throws<NullReferenceException>(() => component.GetComponentsInChildren(typeof(Transform)));
        }
    }
}
