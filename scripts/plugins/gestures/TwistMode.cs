// Standard: both fingers turn; Pivot: one finger holds still and the other turns round it.
public enum TwistMode
{
    Standard = 0,
    Pivot = 1,
}
