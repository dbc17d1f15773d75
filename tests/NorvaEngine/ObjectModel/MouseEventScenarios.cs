// The mouse messages as script components receive them: a recorder that logs
// every message with its object's name, and the camera aliases.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public class MouseRecorder : MonoBehaviour
    {
        public static readonly List<string> s_Log = new List<string>();

        void Record(string message) { s_Log.Add(gameObject.name + "." + message); }

        void OnMouseDown() { Record("down"); }
        void OnMouseDrag() { Record("drag"); }
        void OnMouseUpAsButton() { Record("button"); }
        void OnMouseUp() { Record("up"); }
        void OnMouseEnter() { Record("enter"); }
        void OnMouseExit() { Record("exit"); }
        void OnMouseOver() { Record("over"); }
    }

    public static class MouseEventScenarios
    {
        public static void AddRecorder(GameObject target) { target.AddComponent<MouseRecorder>(); }

        // The messages so far, comma-separated, forgotten as they are returned.
        public static string Take()
        {
            string text = string.Join(",", MouseRecorder.s_Log.ToArray());
            MouseRecorder.s_Log.Clear();
            return text;
        }

        public static void AliasesReadAndWriteTheLongNames(Camera camera)
        {
            camera.fov = 45f;
            Assert.AreEqual(45f, camera.fieldOfView);
            camera.fieldOfView = 50f;
            Assert.AreEqual(50f, camera.fov);
            camera.near = 0.5f;
            Assert.AreEqual(0.5f, camera.nearClipPlane);
            camera.farClipPlane = 300f;
            Assert.AreEqual(300f, camera.far);
            camera.nearClipPlane = 0.3f;
            camera.far = 1000f;
            Assert.AreEqual(0.3f, camera.near);
            Assert.AreEqual(1000f, camera.farClipPlane);
        }

        public static void CameraListsFillTheArray(Camera camera)
        {
            Assert.AreEqual(2, Camera.allCamerasCount);
            Camera[] cameras = new Camera[3];
            cameras[2] = camera;
            Assert.AreEqual(2, Camera.GetAllCameras(cameras));
            Assert.IsNull(cameras[2]);
            Assert.Throws<System.ArgumentException>(() => Camera.GetAllCameras(new Camera[1]));
            Assert.AreEqual(new Rect(0, 0, 200, 100), camera.pixelRect);
            Assert.AreEqual(-1, camera.eventMask);
            Assert.IsNull(camera.targetTexture);
        }
    }
}
