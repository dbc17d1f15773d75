using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    public class ColorFadeCallback : NorvaEvent<Color>
    {
    }
}
