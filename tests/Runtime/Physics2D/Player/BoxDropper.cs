// Drops ten boxes on the floor when the level starts; after three seconds says
// whether they all rest above the floor and which box a ray down through
// x = 0.5 meets.
using NorvaEngine;

public class BoxDropper : MonoBehaviour
{
    const int kBoxes = 10;
    public float checkAfter = 3f;
    GameObject[] boxes;
    bool checkedRest;

    void Start()
    {
        boxes = new GameObject[kBoxes];
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject box = new GameObject("Box" + i);
            box.transform.position = new Vector3(-4.5f + i, 1.5f + 0.5f * i, 0f);
            box.AddComponent<Rigidbody2D>();
            box.AddComponent<BoxCollider2D>().size = new Vector2(0.8f, 0.8f);
            box.AddComponent<ContactLogger>();
            boxes[i] = box;
        }
        Debug.Log("BoxDropper: dropped " + kBoxes + " boxes");
    }

    void Update()
    {
        if (checkedRest || Time.time < checkAfter)
            return;
        checkedRest = true;
        int above = 0;
        int sleeping = 0;
        foreach (GameObject box in boxes)
        {
            // The floor's top is y = 0; a resting box's centre sits half its size above it.
            if (box.transform.position.y > 0.35f && box.transform.position.y < 0.45f)
                ++above;
            if (box.GetComponent<Rigidbody2D>().IsSleeping())
                ++sleeping;
        }
        Debug.Log("BoxDropper: " + above + " of " + kBoxes + " boxes rest on the floor, " + sleeping + " asleep");
        RaycastHit2D hit = Physics2D.Raycast(new Vector2(0.5f, 10f), -Vector2.up);
        Debug.Log("BoxDropper: the ray down at x = 0.5 meets " + (hit ? hit.collider.name : "nothing") +
                  " at y = " + hit.point.y.ToString("F2"));
    }
}
