// The script-side handle of a component: its game object, its transform and
// the component searches, most of them forwarded to the game object.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public partial class Component : Object
    {
        public Transform transform { get { return InternalGetTransform(); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Transform InternalGetTransform();

        public GameObject gameObject { get { return InternalGetGameObject(); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern GameObject InternalGetGameObject();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>()
        {
            return GameObject.AsResult<T>(GetComponent(typeof(T)));
        }

        public Component GetComponent(string type) { return gameObject.GetComponent(type); }

        public Component GetComponentInChildren(Type t) { return gameObject.GetComponentInChildren(t); }
        public T GetComponentInChildren<T>() { return (T)(object)GetComponentInChildren(typeof(T)); }

        public Component GetComponentInParent(Type t) { return gameObject.GetComponentInParent(t); }
        public T GetComponentInParent<T>() { return (T)(object)GetComponentInParent(typeof(T)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponents(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component[] GetComponentsWithCorrectReturnType(Type type);

        public T[] GetComponents<T>() { return (T[])(object)GetComponentsWithCorrectReturnType(typeof(T)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, Type listElementType, bool recursive, bool includeInactive, object resultList);

        // This component's last search by type into a list of components, kept while
        // no component list of any game object and no script instance has changed
        // (the engine moves both words on every such change): a graphic asks its own
        // game object for the same interface every time it is rebuilt.
        Type m_LastSearchType;
        Component[] m_LastSearchAnswer;
        uint m_LastSearchListEpoch, m_LastSearchUpdateEpoch;

        static readonly unsafe uint* s_ComponentListEpoch = ComponentListEpochAddress();
        static readonly unsafe uint* s_UpdatePassEpoch = UpdatePassEpochAddress();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern unsafe uint* ComponentListEpochAddress();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern unsafe uint* UpdatePassEpochAddress();

        public unsafe void GetComponents(Type type, List<Component> results)
        {
            uint listEpoch = *s_ComponentListEpoch, updateEpoch = *s_UpdatePassEpoch;
            Component[] answer = m_LastSearchAnswer;
            if ((object)answer != null && (object)results != null && (object)type == (object)m_LastSearchType &&
                results.GetType() == typeof(List<Component>) &&
                listEpoch == m_LastSearchListEpoch && updateEpoch == m_LastSearchUpdateEpoch)
            {
                // As the engine fills a list: a storage array of exactly the count when the old one is short.
                results.Clear();
                if (results.Capacity < answer.Length)
                    results.Capacity = answer.Length;
                for (int i = 0; i < answer.Length; i++)
                    results.Add(answer[i]);
                return;
            }
            GetComponentsForListInternal(type, typeof(Component), false, true, results);
            // (The engine leaves a list of a derived class alone.)
            if (*s_ComponentListEpoch != listEpoch || *s_UpdatePassEpoch != updateEpoch ||
                results.GetType() != typeof(List<Component>))
                return;
            if ((object)answer == null || answer.Length != results.Count)
                answer = new Component[results.Count];
            results.CopyTo(answer);
            m_LastSearchAnswer = answer;
            m_LastSearchType = type;
            m_LastSearchListEpoch = listEpoch;
            m_LastSearchUpdateEpoch = updateEpoch;
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsForListInternal(typeof(T), typeof(T), false, true, results);
        }

        public Component[] GetComponentsInChildren(Type t) { return GetComponentsInChildren(t, false); }
        public Component[] GetComponentsInChildren(Type t, bool includeInactive) { return gameObject.GetComponentsInChildren(t, includeInactive); }
        public T[] GetComponentsInChildren<T>() { return GetComponentsInChildren<T>(false); }
        public T[] GetComponentsInChildren<T>(bool includeInactive) { return gameObject.GetComponentsInChildren<T>(includeInactive); }
        public void GetComponentsInChildren<T>(bool includeInactive, List<T> result) { gameObject.GetComponentsInChildren<T>(includeInactive, result); }
        public void GetComponentsInChildren<T>(List<T> results) { GetComponentsInChildren<T>(false, results); }

        public Component[] GetComponentsInParent(Type t) { return GetComponentsInParent(t, false); }
        public Component[] GetComponentsInParent(Type t, bool includeInactive) { return gameObject.GetComponentsInParent(t, includeInactive); }
        public T[] GetComponentsInParent<T>() { return GetComponentsInParent<T>(false); }
        public T[] GetComponentsInParent<T>(bool includeInactive) { return gameObject.GetComponentsInParent<T>(includeInactive); }

        // Legacy: the game object's activity in the hierarchy.
        public extern bool active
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
