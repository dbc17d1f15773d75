// Logs, frame by frame, what the engine's input tells a script: touches with
// their phases, a key, typed text, mouse buttons and acceleration samples.
using NorvaEngine;

public class InputLogger : MonoBehaviour
{
    int frame;

    void Update()
    {
        frame++;
        for (int i = 0; i < Input.touchCount; i++)
        {
            Touch t = Input.GetTouch(i);
            Debug.Log(string.Format("InputLogger: frame {0} touch {1} {2} at ({3:F0}, {4:F0})", frame, t.fingerId, t.phase,
                                    t.position.x, t.position.y));
        }
        if (Input.GetKeyDown("space"))
            Debug.Log("InputLogger: frame " + frame + " key space down");
        if (Input.GetKeyUp("space"))
            Debug.Log("InputLogger: frame " + frame + " key space up");
        if (Input.GetKeyDown("left shift"))
            Debug.Log("InputLogger: frame " + frame + " key left shift down");
        if (Input.inputString.Length > 0)
            Debug.Log("InputLogger: frame " + frame + " text \"" + Input.inputString + "\"");
        Vector3 mouse = Input.mousePosition;
        if (Input.GetMouseButtonDown(0))
            Debug.Log(string.Format("InputLogger: frame {0} mouse 0 down at ({1:F0}, {2:F0})", frame, mouse.x, mouse.y));
        if (Input.GetMouseButtonUp(0))
            Debug.Log(string.Format("InputLogger: frame {0} mouse 0 up at ({1:F0}, {2:F0})", frame, mouse.x, mouse.y));
        for (int i = 0; i < Input.accelerationEventCount; i++)
        {
            Vector3 a = Input.GetAccelerationEvent(i).acceleration;
            Debug.Log(string.Format("InputLogger: frame {0} accel ({1:F2}, {2:F2}, {3:F2})", frame, a.x, a.y, a.z));
        }
    }
}
