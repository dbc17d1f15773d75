// The gesture kit's pinch level for the player: an orthographic camera over a
// cube that a pinch scales (TBPinchScaler), and a gesture rig whose message
// target logs every pinch it receives with the screen density, so the run's
// log says what scale the screenshot must show.
using NorvaEngine;

namespace GestureTests
{
    public class GesturePinchScene : MonoBehaviour
    {
        void Start()
        {
            GameObject eye = new GameObject("Eye");
            eye.tag = "MainCamera";
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 5f;
            camera.nearClipPlane = 0.1f;
            camera.farClipPlane = 100f;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0f, 0f, 1f, 1f);
            eye.transform.position = new Vector3(0f, 0f, -10f);

            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            cube.name = "Pet";
            cube.AddComponent<TBPinchScaler>();

            GameObject rig = new GameObject("Rig");
            rig.AddComponent<GesturePinchSceneLog>();
            rig.AddComponent<TBGestureRig>();
        }
    }
}
