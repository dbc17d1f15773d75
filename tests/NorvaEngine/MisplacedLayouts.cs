// Math structs laid out unlike the native records, for the layout check's
// failure path (an assembly of its own name, never the engine's).
namespace NorvaEngine
{
    public struct Vector2
    {
        public float x;
        public float y;
    }

    public struct Vector3
    {
        public float x;
        public float z;
        public float y;
    }
}
