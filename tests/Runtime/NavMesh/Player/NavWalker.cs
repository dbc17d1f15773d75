// Sends the pet's agent to the far side of the plane and logs whether the
// destination was taken, the closest it came to the obstacle on the way, and
// where and when it stopped. Also adds an obstacle to a drawn box, which takes
// its size from the box's mesh.
using NorvaEngine;

public class NavWalker : MonoBehaviour
{
    public Transform obstacle;
    public Vector3 target = new Vector3(17f, 0f, 10f);
    NavMeshAgent agent;
    float closest = float.MaxValue;
    float started;
    bool arrived;

    void Start()
    {
        // Game time steps a 30th of a second each frame, however fast frames run;
        // set here, after the level load has reset the clock.
        Time.captureFramerate = 30;
        agent = GetComponent<NavMeshAgent>();
        started = Time.time;
        Debug.Log("NavWalker: SetDestination " + (agent.SetDestination(target) ? "taken" : "refused"));
        AddDrawnBox();
    }

    // A box 2 wide, 1.5 high and 1 deep standing on the ground, out of the way.
    void AddDrawnBox()
    {
        GameObject box = new GameObject("Box");
        box.transform.position = new Vector3(10f, 0f, 2f);
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(-1f, 0f, -0.5f), new Vector3(1f, 0f, -0.5f), new Vector3(1f, 1.5f, 0.5f),
                                        new Vector3(-1f, 1.5f, 0.5f) };
        mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        mesh.RecalculateBounds();
        box.AddComponent<MeshFilter>().sharedMesh = mesh;
        box.AddComponent("MeshRenderer");
        NavMeshObstacle added = box.AddComponent<NavMeshObstacle>();
        Debug.Log("NavWalker: the box's obstacle has radius " + added.radius.ToString("F2") + " and height " +
                  added.height.ToString("F2"));
    }

    void Update()
    {
        if (arrived)
            return;
        Vector3 p = transform.position;
        Vector3 o = obstacle.position;
        float dx = p.x - o.x, dz = p.z - o.z;
        closest = Mathf.Min(closest, Mathf.Sqrt(dx * dx + dz * dz));
        float tx = p.x - target.x, tz = p.z - target.z;
        if (!agent.pathPending && Mathf.Sqrt(tx * tx + tz * tz) < 0.05f)
        {
            arrived = true;
            Debug.Log("NavWalker: arrived at " + p.x.ToString("F2") + ", " + p.z.ToString("F2") + " after " +
                      (Time.time - started).ToString("F2") + " s, " + closest.ToString("F2") + " from the obstacle at the closest");
        }
    }
}
