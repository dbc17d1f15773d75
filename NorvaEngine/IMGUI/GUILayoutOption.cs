// One size request a script passes to a layout control: a kind and its value
// (a boxed float for sizes, a boxed int for stretch flags and spacing).
namespace NorvaEngine
{
    public sealed class GUILayoutOption
    {
        internal GUILayoutOptionType type;
        internal object value;

        internal GUILayoutOption(GUILayoutOptionType type, object value)
        {
            this.type = type;
            this.value = value;
        }
    }
}
