// The older name of the full-screen movie scaling, with the same numbers.
namespace NorvaEngine
{
    public enum iPhoneMovieScalingMode
    {
        None = 0,
        AspectFit = 1,
        AspectFill = 2,
        Fill = 3,
    }
}
