// Scriptable objects made by CreateInstance and by new.
using System;
using NUnit.Framework;

public class NamelessData : NorvaEngine.ScriptableObject
{
}

public class NamelessBehaviour : NorvaEngine.MonoBehaviour
{
}

namespace NorvaEngine.Tests
{
    public class Data : ScriptableObject
    {
        public int value = 7;
        public static int Awakes;

        void Awake() { Awakes++; }
    }

    public static class ScriptableObjectScenarios
    {
        public static void CreateInstanceBindsAndAwakes()
        {
            int awakes = Data.Awakes;
            Data data = ScriptableObject.CreateInstance<Data>();
            Assert.IsTrue(data);
            Assert.AreNotEqual(0, data.GetInstanceID());
            Assert.AreEqual(7, data.value);
            Assert.AreEqual(awakes + 1, Data.Awakes);
            data.SetDirty();

            ScriptableObject byName = ScriptableObject.CreateInstance("NamelessData");
            Assert.IsTrue(byName is NamelessData);
            Assert.IsNull(ScriptableObject.CreateInstance("NoSuchScript"));
            Assert.IsNull(ScriptableObject.CreateInstance("NamelessBehaviour"));
            Assert.IsNull(ScriptableObject.CreateInstance(typeof(string)));

            TestNative.DestroyNow(data);
            Assert.IsFalse(data);
            Assert.Throws<NullReferenceException>(() => data.SetDirty());
            TestNative.DestroyNow(byName);
        }

        public static void NewWarnsAndStillWorks()
        {
            Data data = new Data();
            Assert.IsTrue(data);
            Assert.AreEqual(7, data.value);
            NamelessData nameless = new NamelessData();
            Assert.IsTrue(nameless);
            TestNative.DestroyNow(data);
            TestNative.DestroyNow(nameless);
        }
    }
}
