// Walks the pet round a circle in the garden, from the spot the gardener put it
// on, at a steady speed of game time, facing the way it goes.
using NorvaEngine;

public class PetWalk : MonoBehaviour
{
    public Vector3 centre;
    public float radius = 2f;
    public float degreesPerSecond = 30f;

    float startTime = -1f;
    float startDegrees;

    void Update()
    {
        if (startTime < 0f)
        {
            // Wherever the pet stands on its first frame is on the circle.
            Vector3 from = transform.position - centre;
            startDegrees = Mathf.Atan2(from.z, from.x) * Mathf.Rad2Deg;
            startTime = Time.time;
        }
        float angle = (startDegrees + degreesPerSecond * (Time.time - startTime)) * Mathf.Deg2Rad;
        transform.position = centre + new Vector3(Mathf.Cos(angle), 0f, Mathf.Sin(angle)) * radius;
        // Counterclockwise seen from above: the tangent is the next point's way.
        transform.rotation = Quaternion.LookRotation(new Vector3(-Mathf.Sin(angle), 0f, Mathf.Cos(angle)));
    }
}
