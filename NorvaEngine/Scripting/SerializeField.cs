// Attributes and the callback interface that steer which script fields the
// engine saves and loads.
using System;

namespace NorvaEngine
{
    // A private field saved like a public one.
    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public sealed class SerializeField : Attribute
    {
    }

    // Every private field of the class is saved like a public one.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }

    // Called before the engine saves an object's fields and after it loads them.
    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}
