// Test stand-ins named like engine classes, so that engine class IDs map to them.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class Component : Object {}
    public class Behaviour : Component {}
    public class MonoBehaviour : Behaviour {}
    public class ScriptableObject : Object {}
    public class GameObject : Object {}
    public class Transform : Component {}

    public class TextAsset : Object
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public class NorvaException : System.Exception
    {
        public NorvaException() {}
        public NorvaException(string message) : base(message) {}
    }
}
