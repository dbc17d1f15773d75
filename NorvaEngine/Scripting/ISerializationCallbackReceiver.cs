// Called before the engine saves an object's fields and after it loads them.
namespace NorvaEngine
{
    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}
