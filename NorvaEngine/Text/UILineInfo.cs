// A laid-out line: its first character and its height in whole pixels.
namespace NorvaEngine
{
    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
    }
}
