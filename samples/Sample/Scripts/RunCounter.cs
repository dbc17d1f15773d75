// Counts the runs of the sample in the preferences (the player saves them when
// it quits); a second run shows a higher count. From its first frame the sample
// steps 30 frames per second of game time, so a headless run prints the same
// lines at the same frames as a windowed one, and frame N shows the same
// picture in every run (the first level's load resets the time, so not in Awake).
using NorvaEngine;

public class RunCounter : MonoBehaviour
{
    const string kRunsKey = "sample.runs";
    const int kFramesPerSecond = 30;

    // This run's number, for the text on screen.
    public static int runs;

    void Awake()
    {
        runs = PlayerPrefs.GetInt(kRunsKey, 0) + 1;
        PlayerPrefs.SetInt(kRunsKey, runs);
        Debug.Log("RunCounter: this is run " + runs + " of the sample");
    }

    void Start()
    {
        Time.captureFramerate = kFramesPerSecond;
    }
}
