// The controls a full-screen movie shows, and whether a touch ends it.
namespace NorvaEngine
{
    public enum FullScreenMovieControlMode
    {
        Full = 0,
        Minimal = 1,
        // No controls; a touch that ends anywhere stops the movie.
        CancelOnInput = 2,
        Hidden = 3,
    }
}
