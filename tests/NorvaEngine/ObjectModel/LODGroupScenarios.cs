// LOD group members inside the engine; the native side checks the effects.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class LODGroupScenarios
    {
        // Read by the native side of the test.
        public static LODGroup Shared;

        public static void AddShared()
        {
            GameObject go = new GameObject("lods");
            Shared = go.AddComponent<LODGroup>();
            Assert.IsNotNull(Shared);
            Assert.AreSame(Shared, go.GetComponent(typeof(LODGroup)));
        }

        public static void ForceLevelTwo(LODGroup group) { group.ForceLOD(2); }
        public static void ForceLevelThree(LODGroup group) { group.ForceLOD(3); }
        public static void StopForcing(LODGroup group) { group.ForceLOD(-1); }
        public static void Recalculate(LODGroup group) { group.RecalculateBounds(); }

        public static void CallsOnADestroyedGroupRaise()
        {
            GameObject go = new GameObject("gone");
            LODGroup group = go.AddComponent<LODGroup>();
            TestNative.DestroyNow(go);
            Assert.Throws<NullReferenceException>(() => group.ForceLOD(0));
            Assert.Throws<NullReferenceException>(() => group.RecalculateBounds());
        }
    }
}
