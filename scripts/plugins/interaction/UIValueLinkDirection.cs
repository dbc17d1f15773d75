// Which way a value link copies.
public enum UIValueLinkDirection
{
    SourceToTarget = 0,
    TargetToSource = 1,
    BothWays = 2,
}
