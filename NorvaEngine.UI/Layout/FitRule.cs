// The size a content fitter gives its rect on one axis.
namespace NorvaEngine.UI
{
    public enum FitRule
    {
        Keep = 0,
        UseMinimum = 1,
        UsePreferred = 2,
    }
}
