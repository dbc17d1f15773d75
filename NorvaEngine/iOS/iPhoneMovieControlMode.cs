// The older name of the full-screen movie controls, with the same numbers.
namespace NorvaEngine
{
    public enum iPhoneMovieControlMode
    {
        Full = 0,
        Minimal = 1,
        CancelOnTouch = 2,
        Hidden = 3,
    }
}
