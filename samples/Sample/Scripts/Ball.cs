// The ball of level 1: says where it arrived.
using NorvaEngine;

public class Ball : MonoBehaviour
{
    void Awake()
    {
        Debug.Log("Ball: awake in the " + transform.parent.name);
    }

    void Start()
    {
        Debug.Log("Ball: the playroom joined level " + Application.loadedLevel + " (" + Application.loadedLevelName + ")");
    }
}
