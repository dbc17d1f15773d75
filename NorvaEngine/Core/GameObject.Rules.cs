// Adding components, primitives and finding game objects by tag.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class GameObject
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        // The required components are added first; a refused addition is logged and answers null.
        public Component AddComponent(Type componentType) { return Internal_AddComponentWithType(componentType); }

        public T AddComponent<T>() where T : Component { return AddComponent(typeof(T)) as T; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component Internal_AddComponentWithType(Type componentType);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        public static GameObject FindWithTag(string tag) { return FindGameObjectWithTag(tag); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);
    }
}
