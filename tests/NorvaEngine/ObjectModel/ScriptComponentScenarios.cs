// Script components as the component searches, behaviours and messages see them.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public interface IProbe
    {
        int Probe();
    }

    public class ProbeBase : MonoBehaviour, IProbe
    {
        public int Probe() { return 1; }
    }

    public class ProbeDerived : ProbeBase
    {
    }

    public class Other : MonoBehaviour
    {
    }

    // Records the messages it gets; the first one destroys its game object.
    public class Receiver : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public string label;

        void Hit(object value)
        {
            Log.Add(label);
            if (label == "destroyer")
                TestNative.DestroyNow(gameObject);
        }
    }

    public static class ScriptComponentScenarios
    {
        public static void LookupsByInterfaceAndBaseClass()
        {
            GameObject go = new GameObject("scripts");
            Component other = TestNative.AddScript(go, typeof(Other));
            Component derived = TestNative.AddScript(go, typeof(ProbeDerived));
            Assert.IsTrue(derived is ProbeDerived);
            Assert.AreEqual(derived, go.GetComponent<IProbe>() as Component);
            Assert.AreEqual(1, go.GetComponent<IProbe>().Probe());
            Assert.AreEqual(derived, go.GetComponent<ProbeBase>());
            Assert.AreEqual(derived, go.GetComponent(typeof(ProbeDerived)));
            Assert.AreEqual(other, go.GetComponent<MonoBehaviour>());
            Assert.AreEqual(other, go.GetComponent<Behaviour>());
            Assert.AreEqual(go.transform, go.GetComponent<Component>());
            Assert.IsNull(go.GetComponent<Receiver>());
            IProbe[] probes = go.GetComponents<IProbe>();
            Assert.AreEqual(1, probes.Length);
            Assert.AreEqual(typeof(IProbe[]), probes.GetType());
            Assert.AreEqual(3, go.GetComponents<Component>().Length);
            Assert.AreEqual(derived, go.GetComponent("NorvaEngine.Tests.ProbeDerived"));
            Assert.AreEqual(derived, go.transform.GetComponentInChildren<IProbe>() as Component);
            Assert.AreEqual("scripts (NorvaEngine.Tests.ProbeDerived)", derived.ToString());

            Behaviour behaviour = (Behaviour)derived;
            Assert.IsTrue(behaviour.enabled);
            Assert.IsTrue(behaviour.isActiveAndEnabled);
            behaviour.enabled = false;
            Assert.IsFalse(behaviour.enabled);
            Assert.IsFalse(behaviour.isActiveAndEnabled);
            behaviour.enabled = true;
            go.SetActive(false);
            Assert.IsTrue(behaviour.enabled);
            Assert.IsFalse(behaviour.isActiveAndEnabled);
            TestNative.DestroyNow(go);
        }

        static string Names<T>(List<T> list)
        {
            var names = new List<string>();
            foreach (T item in list)
                names.Add(item.GetType().Name);
            return string.Join(",", names);
        }

        // The searches remember answers per type, per list type and per class
        // pair: more of each in turn than they keep, on two game objects, must
        // still give what the type itself says, in component order.
        public static void RememberedAnswersNeverCross()
        {
            GameObject first = new GameObject("first");
            TestNative.AddScript(first, typeof(Other));
            TestNative.AddScript(first, typeof(ProbeDerived));
            TestNative.AddScript(first, typeof(Receiver));
            GameObject second = new GameObject("second");
            TestNative.AddScript(second, typeof(ProbeBase));
            TestNative.AddScript(second, typeof(Other));
            Type[] types = { typeof(IProbe), typeof(ProbeBase), typeof(ProbeDerived), typeof(Other), typeof(Receiver),
                             typeof(MonoBehaviour), typeof(Behaviour), typeof(Component), typeof(Transform),
                             typeof(IDisposable), typeof(ICloneable), typeof(IComparable), typeof(Camera) };
            var components = new List<Component>();
            var probes = new List<IProbe>();
            var behaviours = new List<MonoBehaviour>();
            for (int round = 0; round < 3; round++)
            {
                foreach (GameObject go in new[] { first, second })
                {
                    Component[] all = go.GetComponents<Component>();
                    foreach (Type type in types)
                    {
                        var expected = new List<Component>();
                        foreach (Component c in all)
                            if (type.IsInstanceOfType(c))
                                expected.Add(c);
                        go.GetComponents(type, components);
                        Assert.AreEqual(Names(expected), Names(components), type.Name);
                        go.transform.GetComponents(type, components);
                        Assert.AreEqual(Names(expected), Names(components), type.Name);
                        Assert.AreEqual(expected.Count, go.GetComponents(type).Length, type.Name);
                    }
                    go.GetComponents(probes);
                    Assert.AreEqual(go == first ? "ProbeDerived" : "ProbeBase", Names(probes));
                    go.GetComponents(behaviours);
                    Assert.AreEqual(go == first ? "Other,ProbeDerived,Receiver" : "ProbeBase,Other", Names(behaviours));
                }
            }
            TestNative.DestroyNow(first);
            TestNative.DestroyNow(second);
        }

        class DerivedComponentList : List<Component>
        {
        }

        // A component's search into a list is answered again from memory only while
        // nothing changed: a script added, one destroyed, or the object destroyed each
        // show in the next search, which fills lists as the engine does.
        public static void RepeatedSearchesSeeEveryChange()
        {
            GameObject go = new GameObject("searched");
            Component own = TestNative.AddScript(go, typeof(Other));
            var found = new List<Component>();
            for (int i = 0; i < 2; i++)
            {
                own.GetComponents(typeof(IProbe), found);
                Assert.AreEqual("", Names(found));
            }
            Component first = TestNative.AddScript(go, typeof(ProbeBase));
            own.GetComponents(typeof(IProbe), found);
            Assert.AreEqual("ProbeBase", Names(found));
            TestNative.AddScript(go, typeof(ProbeDerived));
            for (int i = 0; i < 2; i++)
            {
                own.GetComponents(typeof(IProbe), found);
                Assert.AreEqual("ProbeBase,ProbeDerived", Names(found));
            }
            own.GetComponents(typeof(Other), found);
            Assert.AreEqual("Other", Names(found));
            own.GetComponents(typeof(IProbe), found);
            Assert.AreEqual("ProbeBase,ProbeDerived", Names(found));
            TestNative.DestroyNow(first);
            own.GetComponents(typeof(IProbe), found);
            Assert.AreEqual("ProbeDerived", Names(found));

            // A short list gets storage of exactly the count; a derived list is left alone.
            var fresh = new List<Component>();
            own.GetComponents(typeof(MonoBehaviour), fresh);
            own.GetComponents(typeof(MonoBehaviour), fresh = new List<Component>());
            Assert.AreEqual(2, fresh.Capacity);
            Assert.AreEqual("Other,ProbeDerived", Names(fresh));
            var derived = new DerivedComponentList();
            derived.Add(own);
            own.GetComponents(typeof(MonoBehaviour), derived);
            Assert.AreEqual("Other", Names(derived));
            ArgumentException e = Assert.Throws<ArgumentException>(() => own.GetComponents(typeof(MonoBehaviour), null));
            Assert.AreEqual("The results list cannot be null", e.Message);

            TestNative.DestroyNow(go);
            Assert.Throws<NullReferenceException>(() => own.GetComponents(typeof(MonoBehaviour), found));
        }

        public static void InvokeRepeatingRefusesATinyRate()
        {
            GameObject go = new GameObject("invokes");
            MonoBehaviour script = (MonoBehaviour)TestNative.AddScript(go, typeof(Other));
            NorvaException e = Assert.Throws<NorvaException>(() => script.InvokeRepeating("Nothing", 0f, 1e-5f));
            StringAssert.StartsWith("Invoke repeat rate has to be larger than 0.00001", e.Message);
            TestNative.DestroyNow(go);
        }

        public static void SendMessageStopsWhenItsGameObjectIsDestroyed()
        {
            GameObject go = new GameObject("messages");
            Receiver.Log.Clear();
            ((Receiver)TestNative.AddScript(go, typeof(Receiver))).label = "first";
            ((Receiver)TestNative.AddScript(go, typeof(Receiver))).label = "destroyer";
            ((Receiver)TestNative.AddScript(go, typeof(Receiver))).label = "never";
            go.SendMessage("Hit", 5);
            Assert.AreEqual(new[] { "first", "destroyer" }, Receiver.Log.ToArray());
            Assert.IsTrue(go == null);
        }
    }
}
