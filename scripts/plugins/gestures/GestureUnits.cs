// Distances between pixels, inches and centimetres for a float or a 2D
// vector, through the manager's screen density.
using NorvaEngine;

public static class GestureUnits
{
    public static string ShortName(this LengthUnit unit)
    {
        switch (unit)
        {
        case LengthUnit.Pixels: return "px";
        case LengthUnit.Inches: return "in";
        case LengthUnit.Centimeters: return "cm";
        default: return ((int)unit).ToString(System.Globalization.CultureInfo.InvariantCulture);
        }
    }

    public static float Convert(this float value, LengthUnit from, LengthUnit to) { return TouchGestures.Convert(value, from, to); }
    public static Vector2 Convert(this Vector2 value, LengthUnit from, LengthUnit to) { return TouchGestures.Convert(value, from, to); }
    public static float ToUnit(this float value, LengthUnit to) { return TouchGestures.Convert(value, LengthUnit.Pixels, to); }
    public static Vector2 ToUnit(this Vector2 value, LengthUnit to) { return TouchGestures.Convert(value, LengthUnit.Pixels, to); }
    public static float ToCentimeters(this float value) { return value.ToUnit(LengthUnit.Centimeters); }
    public static Vector2 ToCentimeters(this Vector2 value) { return value.ToUnit(LengthUnit.Centimeters); }
    public static float ToInches(this float value) { return value.ToUnit(LengthUnit.Inches); }
    public static Vector2 ToInches(this Vector2 value) { return value.ToUnit(LengthUnit.Inches); }
}
