// After a few seconds, loads level 1 (the playroom) beside level 0 and prints
// the load's progress whenever it changes, until the load is done; then whether
// the playroom's ball arrived.
using System.Collections;
using NorvaEngine;

public class LevelLoader : MonoBehaviour
{
    const float kSecondsBeforeLoad = 2.2f;
    const int kPlayroomLevel = 1;

    IEnumerator Start()
    {
        yield return new WaitForSeconds(kSecondsBeforeLoad);
        Debug.Log("LevelLoader: loading level " + kPlayroomLevel + " additively");
        AsyncOperation load = Application.LoadLevelAdditiveAsync(kPlayroomLevel);
        int shown = -1;
        while (!load.isDone)
        {
            int percent = Mathf.RoundToInt(load.progress * 100f);
            if (percent != shown)
                Debug.Log("LevelLoader: progress " + percent + "%");
            shown = percent;
            yield return null;
        }
        // A level whose file cannot be read ends its load with nothing loaded: no ball.
        if (FindObjectOfType<Ball>() == null)
            Debug.LogError("LevelLoader: loading level " + kPlayroomLevel + " failed");
        else
            Debug.Log("LevelLoader: level " + kPlayroomLevel + " loaded, progress " + Mathf.RoundToInt(load.progress * 100f) + "%");
    }
}
