// Stacks five boxes with gaps between them when the level starts; after three
// seconds says whether they rest one on another and which box the ray through
// a screen point meets. The script's own pinhole camera looks along +z from
// (0, 2, -10) with a 60-degree vertical field of view on an 80x120 screen.
using NorvaEngine;

public class BoxStacker : MonoBehaviour
{
    const int kBoxes = 5;
    public float checkAfter = 3f;
    GameObject[] boxes;
    bool checkedRest;

    void Start()
    {
        boxes = new GameObject[kBoxes];
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject box = new GameObject("Box" + i);
            box.transform.position = new Vector3(0f, 0.6f + 1.2f * i, 0f);
            box.AddComponent<Rigidbody>();
            box.AddComponent<BoxCollider>();
            box.AddComponent<CollisionLogger>();
            boxes[i] = box;
        }
        Debug.Log("BoxStacker: stacked " + kBoxes + " boxes");
    }

    static Ray ScreenRay(Vector2 screenPoint)
    {
        const float width = 80f, height = 120f;
        float tanHalf = Mathf.Tan(30f * Mathf.Deg2Rad);
        float x = (screenPoint.x / width * 2f - 1f) * tanHalf * (width / height);
        float y = (screenPoint.y / height * 2f - 1f) * tanHalf;
        return new Ray(new Vector3(0f, 2f, -10f), new Vector3(x, y, 1f).normalized);
    }

    void Update()
    {
        if (checkedRest || Time.time < checkAfter)
            return;
        checkedRest = true;
        int resting = 0;
        for (int i = 0; i < kBoxes; ++i)
        {
            // Box i rests with its centre at 0.5 + i, one unit above the one below.
            Vector3 position = boxes[i].transform.position;
            if (Mathf.Abs(position.y - (0.5f + i)) < 0.05f && Mathf.Abs(position.x) < 0.05f)
                ++resting;
        }
        Debug.Log("BoxStacker: " + resting + " of " + kBoxes + " boxes rest in the stack");
        // The screen's centre column, a little above the middle: about y 3.5 on the stack's face.
        RaycastHit hit;
        if (Physics.Raycast(ScreenRay(new Vector2(40f, 74.5f)), out hit))
            Debug.Log("BoxStacker: the screen point meets " + hit.collider.name + " at z = " + hit.point.z.ToString("F2"));
        else
            Debug.Log("BoxStacker: the screen point meets nothing");
    }
}
