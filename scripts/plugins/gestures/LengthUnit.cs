// The unit a distance setting of the kit is given in.
public enum LengthUnit
{
    Pixels = 0,
    Inches = 1,
    Centimeters = 2,
}
