// Creating a game object with components, and finding one by its name path.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class GameObject
    {
        // The components are added in array order.
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type type in components)
                AddComponent(type);
        }

        // "a/b/c" names a game object and the children below it; a leading "/" asks for
        // a root. The first active match, tagged game objects first; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);
    }
}
