// A panel's clipping mode. Reserved1 and Reserved2 clip in every visibility
// test but count as no clip level of the batch shaders.
public enum UIClipping
{
    None = 0,
    Reserved1 = 1,
    Reserved2 = 2,
    SoftClip = 3,
    ConstrainOnly = 4,
}
