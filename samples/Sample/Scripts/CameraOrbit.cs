// Moves the camera round the garden at a steady speed of game time, always
// looking at the garden's centre.
using NorvaEngine;

public class CameraOrbit : MonoBehaviour
{
    public Vector3 centre;
    public float radius = 12f;
    public float height = 4f;
    public float startDegrees;
    public float degreesPerSecond = 10f;

    void LateUpdate()
    {
        float angle = (startDegrees + degreesPerSecond * Time.time) * Mathf.Deg2Rad;
        transform.position = centre + new Vector3(Mathf.Sin(angle) * radius, height, -Mathf.Cos(angle) * radius);
        transform.LookAt(centre);
    }
}
