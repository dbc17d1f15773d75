// Handles and their equality, as scripts see them inside the engine.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the test program.
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AddScript(GameObject gameObject, Type type);
    }

    public static class HandleScenarios
    {
        public static void DestroyedObjectEqualsNull()
        {
            GameObject go = new GameObject("doomed");
            int id = go.GetInstanceID();
            Assert.AreNotEqual(0, id);
            Assert.IsTrue(go != null);
            Assert.IsTrue(go);
            TestNative.DestroyNow(go);
            Assert.IsTrue(go == null);
            Assert.IsFalse(go);
            Assert.IsFalse(go != null);
            Assert.AreEqual(id, go.GetHashCode());
            Assert.AreEqual(id, go.GetInstanceID());
            // A dead handle equals anything that is not a handle.
            Assert.IsTrue(go.Equals("text"));
            Assert.AreEqual("null", go.ToString());
        }

        public static void LiveHandlesCompareByObject()
        {
            GameObject a = new GameObject("a");
            GameObject b = new GameObject("b");
            Transform viaGameObject = a.transform;
            Transform viaComponent = a.transform.transform;
            Assert.IsTrue(ReferenceEquals(viaGameObject, viaComponent));
            Assert.IsTrue(a == a.transform.gameObject);
            Assert.IsFalse(a == b);
            Assert.IsFalse(a.Equals("text"));
            Assert.IsTrue(a.Equals(a.transform.gameObject));
            Assert.AreEqual("a (NorvaEngine.GameObject)", a.ToString());
            Assert.AreEqual("a (NorvaEngine.Transform)", a.transform.ToString());
            TestNative.DestroyNow(b);
            GameObject c = new GameObject("c");
            TestNative.DestroyNow(c);
            Assert.IsFalse(a == b);
            Assert.IsTrue(b == c);
            TestNative.DestroyNow(a);
        }

        public static void UnboundHandleIsNull()
        {
            Object unbound = new Object();
            Assert.IsTrue(unbound == null);
            Assert.IsFalse(unbound);
            Assert.AreEqual(0, unbound.GetInstanceID());
            Assert.AreEqual("null", unbound.ToString());
            Object nothing = null;
            Assert.IsTrue(nothing == unbound);
        }

        public static void CallsOnDestroyedObjectsRaiseEmptyNullReference()
        {
            GameObject go = new GameObject("gone");
            Transform t = go.transform;
            TestNative.DestroyNow(go);
            foreach (Action call in new Action[] {
                () => { string n = go.name; },
                () => go.name = "x",
                () => { HideFlags f = go.hideFlags; },
                () => { int l = go.layer; },
                () => { Vector3 p = t.position; },
                () => { int c = t.childCount; },
                () => go.GetComponent(typeof(Transform)),
            })
            {
                NullReferenceException e = Assert.Throws<NullReferenceException>(() => call());
                Assert.AreEqual("", e.Message);
            }
        }

        public static void NameAndHideFlags()
        {
            GameObject go = new GameObject();
            Assert.AreEqual("New Game Object", go.name);
            go.name = "renamed";
            Assert.AreEqual("renamed", go.name);
            go.name = null;
            Assert.AreEqual("", go.name);
            // Long ASCII names and short ones with accents both cross intact.
            string longName = new string('x', 300);
            go.name = longName;
            Assert.AreEqual(longName, go.name);
            go.name = "caf\u00e9 \u732b";
            Assert.AreEqual("caf\u00e9 \u732b", go.name);
            go.hideFlags = HideFlags.HideAndDontSave | (HideFlags)0x30;
            Assert.AreEqual(HideFlags.HideAndDontSave, go.hideFlags);
            TestNative.DestroyNow(go);
        }
    }
}
