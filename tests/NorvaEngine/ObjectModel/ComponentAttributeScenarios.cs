// Script-declared component requirements and single-instance components: the
// annotation helper's answers and adding and removing components under them.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public class HelperA : MonoBehaviour { }
    public class HelperB : MonoBehaviour { }
    public class NeverAdded : MonoBehaviour { }

    [RequiredComponents(typeof(HelperA))]
    public class NeedsOne : MonoBehaviour { }

    [RequiredComponents(typeof(HelperA), typeof(HelperB))]
    public class NeedsTwo : MonoBehaviour { }

    public class NeedsOneDerived : NeedsOne { }

    public class Middle : MonoBehaviour { }

    [RequiredComponents(typeof(HelperA))]
    public class TwoBelow : Middle { }

    [RequiredComponents(typeof(HelperB))]
    public class NeedsMore : NeedsOne { }

    [RequiredComponents(typeof(NeverAdded))]
    public class NeedsUnknown : MonoBehaviour { }

    [RequiredComponents(typeof(CycleB))]
    public class CycleA : MonoBehaviour { }

    [RequiredComponents(typeof(CycleA))]
    public class CycleB : MonoBehaviour { }

    [SingleComponent]
    public class Single : MonoBehaviour { }

    [SingleComponent]
    public class SingleBase : MonoBehaviour { }

    public class SingleDerived : SingleBase { }

    [SingleComponent]
    public class SingleInner : SingleBase { }

    [EditorScript]
    public class EditorOnly : MonoBehaviour { }

    public static class ComponentAttributeScenarios
    {
        static object Ask(string method, Type type)
        {
            Type helper = typeof(MonoBehaviour).Assembly.GetType("NorvaEngine.AttributeHelperEngine");
            return helper.GetMethod(method, BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic).Invoke(null, new object[] { type });
        }

        static string Names(Type[] types)
        {
            if (types == null)
                return "null";
            string[] names = new string[types.Length];
            for (int i = 0; i < types.Length; i++)
                names[i] = types[i] == null ? "-" : types[i].Name;
            return string.Join(",", names);
        }

        static string ComponentNames(GameObject go)
        {
            Component[] components = go.GetComponents<Component>();
            string[] names = new string[components.Length];
            for (int i = 0; i < components.Length; i++)
                names[i] = components[i].GetType().Name;
            return string.Join(",", names);
        }

        // Adding a class once makes its script asset; required classes without one are skipped.
        static void MakeScriptAssets(params Type[] types)
        {
            GameObject scratch = new GameObject("scratch");
            foreach (Type type in types)
                Assert.IsNotNull(scratch.AddComponent(type), type.Name);
            Object.DestroyImmediate(scratch);
        }

        public static void HelperAnswers()
        {
            Assert.AreEqual("HelperA,-,-", Names((Type[])Ask("GetRequiredComponents", typeof(NeedsOne))));
            Assert.AreEqual("HelperA,HelperB,-", Names((Type[])Ask("GetRequiredComponents", typeof(NeedsTwo))));
            // The annotated class sits directly below MonoBehaviour: its three entries as they are.
            Assert.AreEqual("HelperA,-,-", Names((Type[])Ask("GetRequiredComponents", typeof(NeedsOneDerived))));
            Assert.AreEqual("HelperA", Names((Type[])Ask("GetRequiredComponents", typeof(TwoBelow))));
            Assert.AreEqual("HelperB,HelperA", Names((Type[])Ask("GetRequiredComponents", typeof(NeedsMore))));
            Assert.AreEqual("null", Names((Type[])Ask("GetRequiredComponents", typeof(HelperA))));

            Assert.AreEqual(typeof(Single), Ask("GetParentTypeDisallowingMultipleInclusion", typeof(Single)));
            Assert.AreEqual(typeof(SingleBase), Ask("GetParentTypeDisallowingMultipleInclusion", typeof(SingleDerived)));
            Assert.AreEqual(typeof(SingleBase), Ask("GetParentTypeDisallowingMultipleInclusion", typeof(SingleInner)));
            Assert.IsNull(Ask("GetParentTypeDisallowingMultipleInclusion", typeof(HelperA)));

            Assert.AreEqual(true, Ask("CheckIsEditorScript", typeof(EditorOnly)));
            Assert.AreEqual(false, Ask("CheckIsEditorScript", typeof(HelperA)));
        }

        public static void RequiredComponentsAreAddedFirst()
        {
            MakeScriptAssets(typeof(HelperA), typeof(HelperB));
            GameObject go = new GameObject("needs");
            Assert.IsNotNull(go.AddComponent<NeedsTwo>());
            Assert.AreEqual("Transform,HelperA,HelperB,NeedsTwo", ComponentNames(go));
            // Already satisfied: nothing more is added.
            Assert.IsNotNull(go.AddComponent<NeedsOne>());
            Assert.AreEqual("Transform,HelperA,HelperB,NeedsTwo,NeedsOne", ComponentNames(go));
            // A required class without a script asset is skipped.
            Assert.IsNotNull(go.AddComponent<NeedsUnknown>());
            Assert.IsNull(go.GetComponent<NeverAdded>());
            Object.DestroyImmediate(go);
        }

        public static void RequirementCycleAddsEachOnce()
        {
            MakeScriptAssets(typeof(CycleB));
            GameObject go = new GameObject("cycle");
            Assert.IsNotNull(go.AddComponent<CycleA>());
            Assert.AreEqual("Transform,CycleB,CycleA", ComponentNames(go));
            Object.DestroyImmediate(go);
        }

        public static void RequiredComponentCannotBeRemoved()
        {
            MakeScriptAssets(typeof(HelperA));
            GameObject go = new GameObject("kept");
            NeedsOne needs = go.AddComponent<NeedsOne>();
            HelperA helper = go.GetComponent<HelperA>();
            Object.DestroyImmediate(helper);
            Assert.IsTrue(helper != null);
            Object.DestroyImmediate(needs);
            Object.DestroyImmediate(helper);
            Assert.IsTrue(helper == null);
            Object.DestroyImmediate(go);
        }

        public static void SingleComponentIsRefusedTwice()
        {
            GameObject go = new GameObject("single");
            Assert.IsNotNull(go.AddComponent<Single>());
            Assert.IsNull(go.AddComponent<Single>());
            Assert.IsNull(go.AddComponent(typeof(Single)));
            Assert.AreEqual(1, go.GetComponents<Single>().Length);

            GameObject family = new GameObject("family");
            Assert.IsNotNull(family.AddComponent<SingleDerived>());
            Assert.IsNull(family.AddComponent<SingleBase>());
            Assert.AreEqual("Transform,SingleDerived", ComponentNames(family));
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(family);
        }

        public static void ScriptComponentByName()
        {
            MakeScriptAssets(typeof(HelperB));
            GameObject go = new GameObject("named");
            Component added = go.AddComponent("HelperB");
            Assert.IsNotNull(added);
            Assert.AreEqual(typeof(HelperB), added.GetType());
            Assert.AreEqual(added, go.GetComponent<HelperB>());
            Object.DestroyImmediate(go);
        }
    }
}
