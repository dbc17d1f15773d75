// How a size fitter sizes its object to the reference area.
public enum UISizeFitMode
{
    NoFit = 0,
    WidthOnly = 1,
    HeightOnly = 2,
    WidthAndHeight = 3,
    ScaleWithHeight = 4,
    CoverKeepAspect = 5,
    ContainKeepAspect = 6,
}
