// The process-wide anisotropic filtering mode.
namespace NorvaEngine
{
    public enum AnisotropicFiltering
    {
        Disable = 0,
        Enable = 1,
        ForceEnable = 2,
    }
}
