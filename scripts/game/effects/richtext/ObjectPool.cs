// One pool per pooled type: starts with 16 objects and grows by a doubling
// step whenever it runs dry; it never destroys what comes back.
using System.Collections.Generic;

namespace RichMarkup
{
    public class ObjectPool<T> where T : PoolableObject, new()
    {
        readonly Stack<T> freeItems = new Stack<T>();
        readonly ReturnToPoolHandler returnHandler;
        int growBy;
        static ObjectPool<T> shared;

        public ObjectPool(int count)
        {
            count = System.Math.Max(count, 1);
            returnHandler = Return;
            for (int i = 0; i < count; i++)
                freeItems.Push(CreateItem());
            growBy = count;
        }

        public static ObjectPool<T> Shared
        {
            get
            {
                if (shared == null)
                    shared = new ObjectPool<T>(16);
                return shared;
            }
        }

        public static T Take() { return Shared.Acquire(); }

        public int FreeCount { get { return freeItems.Count; } }
        public int GrowBy { get { return growBy; } }

        protected virtual T CreateItem() { return new T(); }

        public T Acquire()
        {
            if (freeItems.Count == 0)
            {
                for (int i = 0; i < growBy; i++)
                    freeItems.Push(CreateItem());
                growBy *= 2;
            }
            T item = freeItems.Pop();
            item.SetReturnHandler(returnHandler);
            item.OnAcquire();
            return item;
        }

        void Return(PoolableObject item)
        {
            item.SetReturnHandler(null);
            item.OnRelease();
            freeItems.Push((T)item);
        }
    }
}
