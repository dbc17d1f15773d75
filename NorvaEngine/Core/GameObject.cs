// The script-side handle of a scene node: creation, components, activity,
// layer and tag. All state lives in the engine.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class GameObject : Object
    {
        public GameObject(string name) { Internal_CreateGameObject(this, name); }
        public GameObject() { Internal_CreateGameObject(this, null); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateGameObject(GameObject mono, string name);

        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public GameObject gameObject { get { return this; } }

        // A generic lookup's result as T, or T's default when it is not one.
        internal static T AsResult<T>(Component found)
        {
            object result = found;
            return result is T ? (T)result : default(T);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() { return AsResult<T>(GetComponent(typeof(T))); }

        public Component GetComponent(string type) { return GetComponentByName(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component GetComponentByName(string type);

        // Depth first, pre-order; the components of inactive game objects are skipped.
        public Component GetComponentInChildren(Type type)
        {
            if (activeInHierarchy)
            {
                Component hit = GetComponent(type);
                if (hit != null)
                    return hit;
            }
            Transform t = transform;
            if (t == null)
                return null;
            foreach (Transform child in t)
            {
                Component found = child.gameObject.GetComponentInChildren(type);
                if (found != null)
                    return found;
            }
            return null;
        }

        public T GetComponentInChildren<T>() { return (T)(object)GetComponentInChildren(typeof(T)); }

        public Component GetComponentInParent(Type type)
        {
            if (activeInHierarchy)
            {
                Component hit = GetComponent(type);
                if (hit != null)
                    return hit;
            }
            Transform parent = transform.parent;
            while (parent != null)
            {
                GameObject owner = parent.gameObject;
                if (owner.activeInHierarchy)
                {
                    Component hit = owner.GetComponent(type);
                    if (hit != null)
                        return hit;
                }
                parent = parent.parent;
            }
            return null;
        }

        public T GetComponentInParent<T>() { return (T)(object)GetComponentInParent(typeof(T)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive, bool reverse);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, Type listElementType, bool recursive, bool includeInactive, bool reverse, object resultList);

        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false);
        }

        public T[] GetComponents<T>() { return (T[])GetComponentsInternal(typeof(T), true, false, true, false); }

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, typeof(Component), false, true, false, results);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsForListInternal(typeof(T), typeof(T), false, true, false, results);
        }

        public Component[] GetComponentsInChildren(Type type) { return GetComponentsInChildren(type, false); }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, false);
        }

        public T[] GetComponentsInChildren<T>() { return GetComponentsInChildren<T>(false); }

        public T[] GetComponentsInChildren<T>(bool includeInactive)
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false);
        }

        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results)
        {
            GetComponentsForListInternal(typeof(T), typeof(T), true, includeInactive, false, results);
        }

        public void GetComponentsInChildren<T>(List<T> results) { GetComponentsInChildren<T>(false, results); }

        public Component[] GetComponentsInParent(Type type) { return GetComponentsInParent(type, false); }

        public Component[] GetComponentsInParent(Type type, bool includeInactive)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, true);
        }

        public T[] GetComponentsInParent<T>() { return GetComponentsInParent<T>(false); }

        public T[] GetComponentsInParent<T>(bool includeInactive)
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, true);
        }

        public void GetComponentsInParent<T>(bool includeInactive, List<T> results)
        {
            GetComponentsForListInternal(typeof(T), typeof(T), true, includeInactive, true, results);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        public extern bool activeSelf { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool activeInHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Legacy pair: reads activity in the hierarchy, writes as SetActive.
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal extern bool isStaticBatchable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);
    }
}
