// The unit that one canvas unit is in a fixed physical size.
namespace NorvaEngine.UI
{
    public enum PhysicalLengthUnit
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    }
}
