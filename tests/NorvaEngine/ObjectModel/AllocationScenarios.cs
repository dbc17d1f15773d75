// The calls scripts make every frame allocate nothing once warm.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class AllocationScenarios
    {
        static int Frame(GameObject go, Transform t, int calls)
        {
            int live = 0;
            for (int i = 0; i < calls; i++)
            {
                Transform found = go.GetComponent<Transform>();
                if (found != null)
                    live++;
                if (found)
                    live++;
                if (go == t.gameObject)
                    live++;
                Vector3 p = t.position;
                p.x += 1f;
                t.position = p;
                Component c = t.GetComponent(typeof(Transform));
                if (!ReferenceEquals(c, null))
                    live++;
            }
            return live;
        }

        public static void HotCallsAllocateNothing()
        {
            GameObject go = new GameObject("hot");
            Transform t = go.transform;
            Frame(go, t, 1000);
            long before = GC.GetTotalMemory(false);
            int live = Frame(go, t, 20000);
            long after = GC.GetTotalMemory(false);
            Assert.AreEqual(80000, live);
            Assert.AreEqual(before, after, "bytes allocated by 20000 frames of calls");
            TestNative.DestroyNow(go);
        }
    }
}
