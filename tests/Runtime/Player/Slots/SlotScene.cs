// The script side of the slot scene: a capsule primitive's collider height,
// the quality level read at start (then level 1 chosen, which the player's
// preferences keep for the next run), a screenshot queued in frame 3 and a
// super-sized one (two by two jittered renders) in frame 4.
using System.Globalization;
using NorvaEngine;

public class SlotScene : MonoBehaviour
{
    int frames;

    void Start()
    {
        Debug.Log("quality level " + QualitySettings.GetQualityLevel());
        QualitySettings.SetQualityLevel(1, false);
        GameObject capsule = GameObject.CreatePrimitive(PrimitiveType.Capsule);
        CapsuleCollider collider = capsule.GetComponent<CapsuleCollider>();
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "capsule height {0:R} radius {1:R}", collider.height, collider.radius));
        // Out of the picture: only its collider matters here.
        capsule.SetActive(false);
    }

    void Update()
    {
        ++frames;
        if (frames == 3)
            Application.CaptureScreenshot("capture.png");
        else if (frames == 4)
            Application.CaptureScreenshot("super.png", 2);
    }
}
