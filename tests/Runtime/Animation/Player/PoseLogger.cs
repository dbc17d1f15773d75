// Logs the pose the Wave clip gives the arm and the hand after each frame's
// animation pass, with the clip state's time, at a fixed 30 frames a second so
// that the run is the same on every machine.
using NorvaEngine;

public class PoseLogger : MonoBehaviour
{
    Animation body;
    Transform arm;
    Transform hand;

    void Start()
    {
        // Set here, after the level load has reset the clock.
        Time.captureFramerate = 30;
        GameObject found = GameObject.Find("Body");
        body = found.GetComponent<Animation>();
        // The level has no renderers to make the hierarchy visible.
        body.cullingType = AnimationCullingType.AlwaysAnimate;
        arm = found.transform.Find("Arm");
        hand = arm.Find("Hand");
    }

    void LateUpdate()
    {
        AnimationState state = body["Wave"];
        if (state == null || !body.IsPlaying("Wave"))
            return;
        Vector3 p = arm.localPosition;
        Quaternion q = hand.localRotation;
        Debug.Log("Pose: " + R(Time.time) + " " + R(state.time) + " " + R(p.x) + " " + R(p.y) + " " + R(p.z) + " " + R(q.x) + " " +
                  R(q.y) + " " + R(q.z) + " " + R(q.w));
    }

    static string R(float value)
    {
        return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture);
    }
}
