// Keeps the butterfly's sprite turned to the camera, so that it is always seen
// from the front.
using NorvaEngine;

public class Butterfly : MonoBehaviour
{
    public Transform view;

    void LateUpdate()
    {
        transform.rotation = view.rotation;
    }
}
