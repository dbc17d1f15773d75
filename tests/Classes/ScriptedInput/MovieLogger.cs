// Plays a full-screen movie that a touch ends, in its first frame, and logs each
// frame it runs with the touch phases it sees: the engine waits while the movie
// is up, and the touch that ends the movie never reaches it.
using NorvaEngine;

public class MovieLogger : MonoBehaviour
{
    int frame;

    void Update()
    {
        frame++;
        if (frame == 1)
            Handheld.PlayFullScreenMovie("intro.mkv", Color.black, FullScreenMovieControlMode.CancelOnInput);
        Debug.Log("MovieLogger: frame " + frame);
        for (int i = 0; i < Input.touchCount; i++)
            Debug.Log("MovieLogger: frame " + frame + " touch " + Input.GetTouch(i).phase);
    }
}
