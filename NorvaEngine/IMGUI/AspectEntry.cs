// A layout entry that keeps a width-to-height ratio: its height follows the width it got.
namespace NorvaEngine
{
    public sealed class AspectEntry : GUILayoutEntry
    {
        float aspect;

        public AspectEntry(float aspect, GUILayoutOption[] options) : base(0, 0, 0, 0, GUIStyle.none)
        {
            this.aspect = aspect;
            ApplyOptions(options);
        }

        public override void CalcHeight()
        {
            minHeight = maxHeight = rect.width / aspect;
        }
    }
}
