// Cameras from scripts: settings, space conversions, copies and the camera list.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class CameraScenarios
    {
        static Camera MakeCamera(string name)
        {
            return new GameObject(name).AddComponent<Camera>();
        }

        public static void SettingsRoundTrip()
        {
            Camera camera = MakeCamera("Settings");
            camera.fieldOfView = 45f;
            camera.farClipPlane = 250f;
            camera.clearFlags = CameraClearFlags.Depth;
            camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1f);
            camera.rect = new Rect(0.5f, 0f, 0.5f, 1f);
            camera.depthTextureMode = DepthTextureMode.Depth | DepthTextureMode.DepthNormals;
            camera.renderingPath = RenderingPath.VertexLit;
            Assert.AreEqual(45f, camera.fieldOfView);
            Assert.AreEqual(250f, camera.farClipPlane);
            Assert.AreEqual(CameraClearFlags.Depth, camera.clearFlags);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), camera.backgroundColor);
            Assert.AreEqual(new Rect(0.5f, 0f, 0.5f, 1f), camera.rect);
            Assert.AreEqual(DepthTextureMode.Depth | DepthTextureMode.DepthNormals, camera.depthTextureMode);
            Assert.AreEqual(RenderingPath.VertexLit, camera.actualRenderingPath);
            float[] distances = camera.layerCullDistances;
            Assert.AreEqual(32, distances.Length);
            distances[3] = 40f;
            camera.layerCullDistances = distances;
            Assert.AreEqual(40f, camera.layerCullDistances[3]);
            Assert.Throws<ArgumentException>(() => camera.layerCullDistances = new float[4]);
        }

        // At the origin facing +z, a 60 degree view of aspect 1: (2, 0, 10) lands at
        // x = 0.5 + 2 / (2 * 10 * tan 30) of the viewport.
        public static void PointsConvertThroughTheView()
        {
            Camera camera = MakeCamera("Points");
            camera.fieldOfView = 60f;
            camera.aspect = 1f;
            Vector3 viewport = camera.WorldToViewportPoint(new Vector3(2f, 0f, 10f));
            Assert.AreEqual(0.5f + 2f / (20f * Mathf.Tan(30f * Mathf.Deg2Rad)), viewport.x, 1e-4f);
            Assert.AreEqual(0.5f, viewport.y, 1e-4f);
            Assert.AreEqual(10f, viewport.z, 1e-4f);
            Vector3 back = camera.ViewportToWorldPoint(viewport);
            Assert.AreEqual(2f, back.x, 1e-3f);
            Assert.AreEqual(10f, back.z, 1e-3f);
            Ray ray = camera.ViewportPointToRay(new Vector3(0.5f, 0.5f, 0f));
            Assert.AreEqual(1f, ray.direction.z, 1e-5f);
        }

        public static void CopyFromTakesSettingsAndPlacement()
        {
            Camera source = MakeCamera("Source");
            source.transform.position = new Vector3(1f, 2f, 3f);
            source.fieldOfView = 30f;
            source.depth = 7f;
            source.orthographic = true;
            source.orthographicSize = 3f;
            source.cullingMask = 5;
            Camera copy = MakeCamera("Copy");
            copy.CopyFrom(source);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), copy.transform.position);
            Assert.AreEqual(30f, copy.fieldOfView);
            Assert.AreEqual(7f, copy.depth);
            Assert.IsTrue(copy.orthographic);
            Assert.AreEqual(3f, copy.orthographicSize);
            Assert.AreEqual(5, copy.cullingMask);
        }

        public static void AllCamerasListsEveryEnabledCamera()
        {
            Camera first = MakeCamera("First");
            Camera second = MakeCamera("Second");
            Assert.AreEqual(2, Camera.allCamerasCount);
            Camera[] cameras = Camera.allCameras;
            Assert.AreEqual(2, cameras.Length);
            CollectionAssert.Contains(cameras, first);
            CollectionAssert.Contains(cameras, second);
            Camera[] roomy = new Camera[3];
            Assert.AreEqual(2, Camera.GetAllCameras(roomy));
            Assert.IsNull(roomy[2]);
            ArgumentException error = Assert.Throws<ArgumentException>(() => Camera.GetAllCameras(new Camera[1]));
            StringAssert.StartsWith("Passed in array to fill with cameras is to small", error.Message);
        }

        public static void WarmupRuns()
        {
            Shader.WarmupAllShaders();
        }
    }
}
