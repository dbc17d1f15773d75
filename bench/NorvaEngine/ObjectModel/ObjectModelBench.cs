// Loops of the object-model calls scripts make every frame, and their managed
// baselines: a field read, a null test, an empty internal call. Each loop runs
// the call n times and returns a value so that the work stays.
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Empty();
    }

    public sealed class Holder
    {
        public Transform field;
        public object plain;
        public Vector3 vector;
    }

    public static class ObjectModelBench
    {
        static GameObject s_GameObject;
        static Transform s_Transform;
        static Holder s_Holder;

        public static void Setup()
        {
            s_GameObject = new GameObject("bench");
            s_Transform = s_GameObject.transform;
            s_Holder = new Holder();
            s_Holder.field = s_Transform;
            s_Holder.plain = new object();
        }

        public static int GetComponentGeneric(int n)
        {
            int hits = 0;
            GameObject go = s_GameObject;
            for (int i = 0; i < n; i++)
                if (!ReferenceEquals(go.GetComponent<Transform>(), null))
                    hits++;
            return hits;
        }

        public static int GetComponentByType(int n)
        {
            int hits = 0;
            GameObject go = s_GameObject;
            System.Type type = typeof(Transform);
            for (int i = 0; i < n; i++)
                if (!ReferenceEquals(go.GetComponent(type), null))
                    hits++;
            return hits;
        }

        public static int ManagedFieldRead(int n)
        {
            int hits = 0;
            Holder holder = s_Holder;
            for (int i = 0; i < n; i++)
                if (!ReferenceEquals(holder.field, null))
                    hits++;
            return hits;
        }

        public static int HandleEquality(int n)
        {
            int hits = 0;
            Transform t = s_Transform;
            for (int i = 0; i < n; i++)
                if (t != null)
                    hits++;
            return hits;
        }

        public static int ManagedNullTest(int n)
        {
            int hits = 0;
            Holder holder = s_Holder;
            for (int i = 0; i < n; i++)
                if (holder.plain != null)
                    hits++;
            return hits;
        }

        public static int PositionGet(int n)
        {
            float sum = 0f;
            Transform t = s_Transform;
            for (int i = 0; i < n; i++)
                sum += t.position.x;
            return (int)sum;
        }

        public static int PositionSet(int n)
        {
            Transform t = s_Transform;
            Vector3 p = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < n; i++)
                t.position = p;
            return n;
        }

        public static int EmptyInternalCall(int n)
        {
            for (int i = 0; i < n; i++)
                TestNative.Empty();
            return n;
        }

        public static int ManagedVectorFieldRead(int n)
        {
            float sum = 0f;
            Holder holder = s_Holder;
            for (int i = 0; i < n; i++)
                sum += holder.vector.x;
            return (int)sum;
        }
    }
}
