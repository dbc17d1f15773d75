// Instantiation, destruction, adding components and finding objects, as
// scripts use them inside the engine.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public class Mover : MonoBehaviour
    {
    }

    // Added only by the scripting helper tests, which see its script asset made.
    public class HelperMover : MonoBehaviour
    {
    }

    public static class ObjectRulesScenarios
    {
        public static GameObject Pending;
        public static GameObject PendingChild;
        public static GameObject PendingGrandchild;

        static GameObject Child(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            return go;
        }

        public static void InstantiateCopiesTheHierarchy()
        {
            GameObject p = new GameObject("P");
            GameObject c = Child("C", p);
            GameObject copy = (GameObject)Object.Instantiate(p);
            Assert.AreEqual("P(Clone)", copy.name);
            Assert.AreNotEqual(p, copy);
            Assert.AreEqual(1, copy.transform.childCount);
            Assert.AreEqual("C", copy.transform.GetChild(0).name);
            Assert.IsFalse(c.transform == copy.transform.GetChild(0));

            Transform placed = Object.Instantiate(c.transform, new Vector3(1, 2, 3), Quaternion.identity) as Transform;
            Assert.IsNotNull(placed);
            Assert.AreEqual("C(Clone)", placed.name);
            Assert.IsNull(placed.parent);
            Assert.AreEqual(new Vector3(1, 2, 3), placed.position);

            try
            {
                Object.Instantiate(null);
                Assert.Fail("no exception");
            }
            catch (ArgumentException e)
            {
                Assert.AreEqual("The thing you want to instantiate is null.", e.Message);
            }
            Object.DestroyImmediate(p);
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(placed.gameObject);
            Assert.IsTrue(p == null);
            Assert.IsTrue(c == null);
        }

        public static void DestroyImmediateKeepsTheRules()
        {
            GameObject go = new GameObject("kept");
            Object.DestroyImmediate(go.transform);
            Assert.IsTrue(go.transform != null);
            Object.DestroyImmediate(go);
            Assert.IsTrue(go == null);
            Object.DestroyImmediate(null);
        }

        public static void AddComponentByTypeAndName()
        {
            GameObject go = new GameObject("adder");
            Mover mover = go.AddComponent<Mover>();
            Assert.IsNotNull(mover);
            Assert.AreEqual(mover, go.GetComponent<Mover>());
            Assert.AreEqual(go, mover.gameObject);
            Assert.IsNotNull(go.AddComponent(typeof(Mover)));
            Assert.AreEqual(2, go.GetComponents<Mover>().Length);
            Assert.IsNull(go.AddComponent("Transform"));
            Assert.IsNull(go.AddComponent("NoSuchThing"));
            Object.DestroyImmediate(go);
        }

        public static void FindObjectsOfTypeSkipsInactive()
        {
            GameObject on = new GameObject("on");
            GameObject off = new GameObject("off");
            off.SetActive(false);
            Object[] found = Object.FindObjectsOfType(typeof(GameObject));
            Assert.AreEqual(typeof(GameObject[]), found.GetType());
            Assert.Contains(on, found);
            Assert.IsFalse(Array.IndexOf(found, off) >= 0);
            Transform[] transforms = Object.FindObjectsOfType<Transform>();
            Assert.Contains(on.transform, transforms);
            Assert.IsNotNull(Object.FindObjectOfType<Transform>());
            Object.DestroyImmediate(on);
            Object.DestroyImmediate(off);
        }

        public static void FindByTag()
        {
            GameObject cam = new GameObject("cam");
            cam.tag = "MainCamera";
            Assert.AreEqual(cam, GameObject.FindGameObjectWithTag("MainCamera"));
            Assert.AreEqual(cam, GameObject.FindWithTag("MainCamera"));
            GameObject[] all = GameObject.FindGameObjectsWithTag("MainCamera");
            Assert.AreEqual(1, all.Length);
            Assert.AreEqual(cam, all[0]);
            try
            {
                GameObject.FindGameObjectWithTag("Nope");
                Assert.Fail("no exception");
            }
            catch (NorvaException e)
            {
                Assert.AreEqual("Tag: Nope is not defined!", e.Message);
            }
            Object.DestroyImmediate(cam);
        }

        // Destroy disables the behaviours of the object and its direct children at once;
        // the objects go in a later delayed-call pass.
        public static void DestroyDisablesNow()
        {
            Pending = new GameObject("pending");
            PendingChild = Child("child", Pending);
            PendingGrandchild = Child("grandchild", PendingChild);
            Mover a = Pending.AddComponent<Mover>();
            Mover b = PendingChild.AddComponent<Mover>();
            Mover c = PendingGrandchild.AddComponent<Mover>();
            Object.Destroy(Pending);
            Assert.IsFalse(a.enabled);
            Assert.IsFalse(b.enabled);
            Assert.IsTrue(c.enabled);
            Assert.IsTrue(Pending != null);
        }

        public static void DestroyedInTheLaterPass()
        {
            Assert.IsTrue(Pending == null);
            Assert.IsTrue(PendingChild == null);
            Assert.IsTrue(PendingGrandchild == null);
        }
    }
}
