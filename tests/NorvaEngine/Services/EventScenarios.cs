// Events, their persistent and runtime listeners and the invokable calls under
// them, with script components as persistent targets.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using NorvaEngine.Events;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AddScript(GameObject gameObject, Type type);
    }

    // Writes what it is called with into the shared log.
    public class EventListener : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public string label = "";

        public void Plain() { Log.Add(label + ":plain"); }
        public void TakesInt(int value) { Log.Add(label + ":int " + value); }
        public void TakesFloat(float value) { Log.Add(label + ":float " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        public void TakesString(string value) { Log.Add(label + ":string " + value); }
        public void TakesBool(bool value) { Log.Add(label + ":bool " + value); }
        public void TakesObject(Object value) { Log.Add(label + ":object " + (value == null ? "null" : value.name)); }
        public void TakesGameObject(GameObject value) { Log.Add(label + ":gameobject " + (value == null ? "null" : value.name)); }
        public void TakesAnything(object value) { Log.Add(label + ":anything"); }
        void Hidden(string value) { Log.Add(label + ":hidden " + value); }
        public static void Static() { Log.Add("static"); }
        public int counted;
        public void Count(string value) { ++counted; }
    }

    public class DerivedListener : EventListener
    {
    }

    [Serializable]
    public class StringEvent : NorvaEvent<string>
    {
    }

    public static class EventScenarios
    {
        static EventListener NewListener(string label)
        {
            GameObject go = new GameObject(label);
            EventListener listener = (EventListener)TestNative.AddScript(go, typeof(EventListener));
            listener.label = label;
            return listener;
        }

        static PersistentCallGroup Group(NorvaEventBase e)
        {
            return (PersistentCallGroup)typeof(NorvaEventBase).GetField("m_PersistentCalls", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(e);
        }

        static void Expect(params string[] entries)
        {
            CollectionAssert.AreEqual(entries, EventListener.Log);
            EventListener.Log.Clear();
        }

        public static void PersistentListenersRunBeforeRuntimeOnes()
        {
            EventListener.Log.Clear();
            EventListener a = NewListener("a");
            EventListener b = NewListener("b");
            NorvaEvent e = new NorvaEvent();
            e.AddListener(() => EventListener.Log.Add("runtime1"));
            PersistentCallGroup group = Group(e);
            group.AddListener();
            group.RegisterVoidPersistentListener(0, a, "Plain");
            group.AddListener();
            group.RegisterIntPersistentListener(1, b, 5, "TakesInt");
            e.AddListener(() => EventListener.Log.Add("runtime2"));
            // Built lazily: the group was edited before the first invocation.
            e.Invoke();
            Expect("a:plain", "b:int 5", "runtime1", "runtime2");
            Assert.AreEqual(2, e.GetPersistentEventCount());
            Assert.AreEqual(b, e.GetPersistentTarget(1));
            Assert.AreEqual("TakesInt", e.GetPersistentMethodName(1));
            Assert.IsNull(e.GetPersistentTarget(2));
            Assert.AreEqual("", e.GetPersistentMethodName(-1));

            // Switching one off drops it from the next invocation on.
            e.SetPersistentListenerState(0, NorvaEventCallState.Off);
            e.Invoke();
            Expect("b:int 5", "runtime1", "runtime2");
            e.SetPersistentListenerState(0, NorvaEventCallState.EditorAndRuntime);
            e.RemoveAllListeners();
            e.Invoke();
            Expect("a:plain", "b:int 5");

            // A destroyed target is skipped once the calls are rebuilt.
            TestNative.DestroyNow(a.gameObject);
            e.SetPersistentListenerState(1, NorvaEventCallState.RuntimeOnly);
            e.Invoke();
            Expect("b:int 5");
            TestNative.DestroyNow(b.gameObject);
        }

        public static void ArgumentsAreCheckedExactly()
        {
            EventListener.Log.Clear();
            float got = -1;
            InvokableCall<float> call = new InvokableCall<float>(value => got = value);
            ArgumentException wrongType = Assert.Throws<ArgumentException>(() => call.Invoke(new object[] { 3 }));
            StringAssert.Contains("System.Int32", wrongType.Message);
            StringAssert.Contains("System.Single", wrongType.Message);
            Assert.AreEqual(-1, got);
            call.Invoke(new object[] { null });
            Assert.AreEqual(0, got);
            call.Invoke(new object[] { 2.5f });
            Assert.AreEqual(2.5f, got);
            Assert.AreEqual(ScriptTexts.InvokeArgumentCount, Assert.Throws<ArgumentException>(() => call.Invoke(new object[0])).Message);
            InvokableCall<int, string> two = new InvokableCall<int, string>((i, s) => got = i);
            Assert.AreEqual(ScriptTexts.InvokeArgumentCount, Assert.Throws<ArgumentException>(() => two.Invoke(new object[] { 1 })).Message);
            // The second argument's type is checked before anything runs.
            Assert.Throws<ArgumentException>(() => two.Invoke(new object[] { 7, 8 }));
            Assert.AreEqual(2.5f, got);
            // The no-argument call ignores what it is given.
            int plain = 0;
            InvokableCall none = new InvokableCall(() => ++plain);
            none.Invoke(new object[0]);
            none.Invoke(new object[] { 1, "x" });
            Assert.AreEqual(2, plain);

            EventListener a = NewListener("a");
            MethodInfo takesInt = typeof(EventListener).GetMethod("TakesInt");
            CachedInvokableCall<int> cached = new CachedInvokableCall<int>(a, takesInt, 7);
            cached.Invoke(new object[] { 1, 2, 3 });
            cached.Invoke(null);
            Expect("a:int 7", "a:int 7");

            Assert.AreEqual("target", Assert.Throws<ArgumentNullException>(() => new InvokableCall(null, null)).ParamName);
            Assert.AreEqual("function", Assert.Throws<ArgumentNullException>(() => new InvokableCall(a, null)).ParamName);
            Assert.Throws<ArgumentException>(() => new InvokableCall<string>(a, takesInt));

            InvokableCall<int> found = new InvokableCall<int>(a, takesInt);
            EventListener b = NewListener("b");
            Assert.IsTrue(found.Find(a, takesInt));
            Assert.IsFalse(found.Find(b, takesInt));
            Assert.IsFalse(found.Find(a, typeof(EventListener).GetMethod("TakesFloat")));

            // A static method runs without a target.
            new InvokableCall(EventListener.Static).Invoke(new object[0]);
            Expect("static");
            TestNative.DestroyNow(a.gameObject);
            TestNative.DestroyNow(b.gameObject);
        }

        public static void SnapshotsAndReentrance()
        {
            List<string> log = new List<string>();
            NorvaEvent e = new NorvaEvent();
            NorvaAction late = () => log.Add("late");
            NorvaAction removed = () => log.Add("removed");
            e.AddListener(() =>
            {
                log.Add("adder");
                e.AddListener(late);
                e.RemoveListener(removed);
            });
            e.AddListener(removed);
            e.Invoke();
            CollectionAssert.AreEqual(new[] { "adder", "removed" }, log);
            log.Clear();
            e.RemoveAllListeners();

            // The inner invocation runs its own snapshot; the outer one goes on where it was.
            int depth = 0;
            e.AddListener(() =>
            {
                log.Add("first");
                if (depth++ == 0)
                    e.Invoke();
            });
            e.AddListener(() => log.Add("second"));
            e.Invoke();
            CollectionAssert.AreEqual(new[] { "first", "first", "second", "second" }, log);
            log.Clear();
            e.RemoveAllListeners();

            // A throwing callback reaches the caller and leaves nothing to run again.
            bool raise = true;
            e.AddListener(() => log.Add("before"));
            e.AddListener(() =>
            {
                if (raise)
                    throw new InvalidOperationException("callback");
            });
            e.AddListener(() => log.Add("after"));
            Assert.Throws<InvalidOperationException>(() => e.Invoke());
            CollectionAssert.AreEqual(new[] { "before" }, log);
            log.Clear();
            raise = false;
            e.Invoke();
            CollectionAssert.AreEqual(new[] { "before", "after" }, log);
        }

        public static void RemovingRuntimeListeners()
        {
            EventListener.Log.Clear();
            EventListener a = NewListener("a");
            NorvaEvent<int> e = new NorvaEvent<int>();
            e.AddListener(a.TakesInt);
            e.AddListener(a.TakesInt);
            e.AddListener(value => EventListener.Log.Add("lambda " + value));
            Group(e).AddListener();
            Group(e).RegisterEventPersistentListener(0, a, "TakesInt");
            e.Invoke(4);
            Expect("a:int 4", "a:int 4", "a:int 4", "lambda 4");
            e.RemoveListener(a.TakesInt);
            e.Invoke(5);
            Expect("a:int 5", "lambda 5");
            e.RemoveAllListeners();
            e.Invoke(6);
            Expect("a:int 6");
            TestNative.DestroyNow(a.gameObject);
        }

        public static void ModesFindTheirMethods()
        {
            EventListener.Log.Clear();
            EventListener a = NewListener("a");
            DerivedListener d = (DerivedListener)TestNative.AddScript(a.gameObject, typeof(DerivedListener));
            d.label = "d";
            StringEvent e = new StringEvent();
            PersistentCallGroup group = Group(e);
            string[] methods = { "Hidden", "Plain", "TakesGameObject", "TakesInt", "TakesFloat", "TakesString", "TakesBool" };
            for (int mode = 0; mode <= 6; ++mode)
            {
                group.AddListener();
                group.RegisterEventPersistentListener(mode, d, methods[mode]);
                group.GetListener(mode).mode = (PersistentCallMode)mode;
            }
            group.GetListener(2).arguments.objectArgument = a.gameObject;
            group.GetListener(3).arguments.intArgument = 3;
            group.GetListener(4).arguments.floatArgument = 0.5f;
            group.GetListener(5).arguments.stringArgument = "s";
            group.GetListener(6).arguments.boolArgument = true;
            for (int mode = 0; mode <= 6; ++mode)
                Assert.IsNotNull(e.FindMethod(group.GetListener(mode)), methods[mode]);
            e.Invoke("arg");
            Expect("d:hidden arg", "d:plain", "d:gameobject a", "d:int 3", "d:float 0.5", "d:string s", "d:bool True");

            // Mode 3 looks for a primitive parameter; an object parameter does not do.
            Assert.IsNull(e.FindMethod("TakesAnything", d, PersistentCallMode.Int, null));
            Assert.IsNotNull(e.FindMethod("TakesAnything", d, PersistentCallMode.String, null));
            Assert.IsNull(e.FindMethod("Static", d, PersistentCallMode.Void, null));
            Assert.IsNull(e.FindMethod("Plain", d, (PersistentCallMode)7, null));
            Assert.IsNull(NorvaEventBase.GetValidMethodInfo(d, "Missing", new Type[0]));

            // A mode outside the table builds no call.
            group.GetListener(1).mode = (PersistentCallMode)9;
            Assert.IsNull(group.GetListener(1).GetRuntimeCall(e));
            group.GetListener(1).mode = PersistentCallMode.Void;
            group.GetListener(1).callState = NorvaEventCallState.Off;
            Assert.IsNull(group.GetListener(1).GetRuntimeCall(e));
            Assert.IsNull(group.GetListener(1).GetRuntimeCall(null));

            StringAssert.StartsWith(typeof(StringEvent).FullName, e.ToString());
            StringAssert.EndsWith(ScriptTexts.EventTextSeparator + typeof(StringEvent).FullName, e.ToString());
            TestNative.DestroyNow(a.gameObject);
        }

        public static void ObjectArgumentsAndGroupEditing()
        {
            EventListener.Log.Clear();
            EventListener a = NewListener("a");
            GameObject doomed = new GameObject("doomed");
            TestNative.DestroyNow(doomed);
            NorvaEvent e = new NorvaEvent();
            PersistentCallGroup group = Group(e);
            group.AddListener();
            group.RegisterObjectPersistentListener(0, a, doomed, "TakesObject");
            Assert.AreEqual("", group.GetListener(0).arguments.objectArgumentAssemblyTypeName);
            group.AddListener();
            group.RegisterObjectPersistentListener(1, a, a.transform, "TakesGameObject");
            // Recorded as a transform; the method wants a game object, so it is not found.
            StringAssert.StartsWith("NorvaEngine.Transform,", group.GetListener(1).arguments.objectArgumentAssemblyTypeName);
            group.AddListener();
            group.RegisterObjectPersistentListener(2, a, a.transform, "TakesObject");
            e.Invoke();
            Expect("a:object null", "a:object a");

            group.AddListener();
            group.RegisterVoidPersistentListener(3, a, "Plain");
            group.AddListener();
            group.RegisterVoidPersistentListener(4, a, "Plain");
            group.UnregisterPersistentListener(0);
            Assert.AreEqual(5, group.Count);
            Assert.IsFalse(group.GetListener(0).IsValid());
            group.RemoveListeners(a, "Plain");
            Assert.AreEqual(3, group.Count);
            group.RemoveListener(0);
            Assert.AreEqual(2, group.Count);
            group.Clear();
            Assert.AreEqual(0, group.Count);
            TestNative.DestroyNow(a.gameObject);
        }

        // After warm-up an invocation allocates nothing, persistent listener included.
        public static void InvocationAllocatesNothing()
        {
            EventListener a = NewListener("quiet");
            NorvaEvent<string> e = new NorvaEvent<string>();
            Group(e).AddListener();
            Group(e).RegisterEventPersistentListener(0, a, "Count");
            int runtime = 0;
            e.AddListener(t => ++runtime);
            e.AddListener(t => ++runtime);
            e.AddListener(t => ++runtime);
            for (int i = 0; i < 100; ++i)
                e.Invoke("warm");
            long before = GC.GetTotalMemory(false);
            for (int i = 0; i < 20000; ++i)
                e.Invoke("hot");
            long after = GC.GetTotalMemory(false);
            Assert.AreEqual(60300, runtime);
            Assert.AreEqual(20100, a.counted);
            Assert.AreEqual(before, after, "bytes allocated by 20000 invocations");
            TestNative.DestroyNow(a.gameObject);
        }
    }
}
