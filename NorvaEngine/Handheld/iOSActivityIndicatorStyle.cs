// Styles of the platform's loading activity indicator.
namespace NorvaEngine
{
    public enum iOSActivityIndicatorStyle
    {
        DontShow = -1,
        WhiteLarge = 0,
        White = 1,
        Gray = 2,
    }
}
