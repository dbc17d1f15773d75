// Where a laid-out character's cursor sits (y up) and how far it advances.
namespace NorvaEngine
{
    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }
}
