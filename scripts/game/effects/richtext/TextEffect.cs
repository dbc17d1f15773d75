// The effect drawn around a text.
namespace RichMarkup
{
    public enum TextEffect
    {
        None = 0,
        Shadow = 1,
        Outline = 2
    }
}
