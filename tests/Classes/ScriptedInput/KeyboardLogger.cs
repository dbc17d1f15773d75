// Opens the on-screen keyboard in its first frame and logs, frame by frame,
// the touch phases, the keyboard's text once it is done, and the acceleration
// samples: what a script typing through the keyboard meets.
using NorvaEngine;

public class KeyboardLogger : MonoBehaviour
{
    int frame;
    TouchScreenKeyboard keyboard;
    bool reported;

    void Update()
    {
        frame++;
        if (keyboard == null)
            keyboard = TouchScreenKeyboard.Open("", TouchScreenKeyboardType.Default, false);
        for (int i = 0; i < Input.touchCount; i++)
            Debug.Log("KeyboardLogger: frame " + frame + " touch " + Input.GetTouch(i).phase);
        if (keyboard.done && !reported)
        {
            reported = true;
            Debug.Log("KeyboardLogger: frame " + frame + " done \"" + keyboard.text + "\" canceled " + keyboard.wasCanceled);
        }
        for (int i = 0; i < Input.accelerationEventCount; i++)
        {
            Vector3 a = Input.GetAccelerationEvent(i).acceleration;
            Debug.Log(string.Format("KeyboardLogger: frame {0} accel ({1:F2}, {2:F2}, {3:F2})", frame, a.x, a.y, a.z));
        }
    }
}
