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
            // Any other length than 32 raises the engine's own exception and changes nothing.
            foreach (int length in new[] { 4, 31, 33 })
            {
                NorvaException wrong = Assert.Throws<NorvaException>(() => camera.layerCullDistances = new float[length]);
                Assert.AreEqual(" Array needs to contain exactly 32 floats for layerCullDistances.", wrong.Message);
                Assert.AreEqual(40f, camera.layerCullDistances[3]);
            }
            Assert.Throws<NullReferenceException>(() => camera.layerCullDistances = null);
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

        static void Near(double expected, float actual, double tolerance, string what)
        {
            Assert.AreEqual(expected, actual, tolerance * Math.Max(1.0, Math.Abs(expected)), what);
        }

        // The eight conversions of four cameras against numpy (CameraReferenceTables.cs).
        public static void ConversionsMatchTheReferenceTable()
        {
            for (int c = 0; c < CameraReferenceTables.Cameras.Length; c++)
            {
                float[] k = CameraReferenceTables.Cameras[c];
                Camera camera = MakeCamera("Table" + c);
                camera.transform.position = new Vector3(k[0], k[1], k[2]);
                camera.transform.rotation = new Quaternion(k[3], k[4], k[5], k[6]);
                camera.fieldOfView = k[7];
                camera.aspect = k[8];
                camera.nearClipPlane = k[9];
                camera.farClipPlane = k[10];
                Rect pixels = camera.pixelRect;
                for (int i = 0; i < 3; i++)
                {
                    string what = "camera " + c + ", point " + i;
                    float[] p = CameraReferenceTables.WorldPoints[c * 3 + i];
                    double[] v = CameraReferenceTables.ViewportPoints[c * 3 + i];
                    Vector3 world = new Vector3(p[0], p[1], p[2]);
                    Vector3 viewport = camera.WorldToViewportPoint(world);
                    Near(v[0], viewport.x, 1e-5, what + " x");
                    Near(v[1], viewport.y, 1e-5, what + " y");
                    Near(v[2], viewport.z, 1e-5, what + " z");
                    Vector3 screen = camera.WorldToScreenPoint(world);
                    Near(pixels.x + v[0] * pixels.width, screen.x, 1e-5, what + " screen x");
                    Near(pixels.y + v[1] * pixels.height, screen.y, 1e-5, what + " screen y");
                    Near(v[2], screen.z, 1e-5, what + " screen z");
                    Vector3 viewportOfScreen = camera.ScreenToViewportPoint(screen);
                    Near(v[0], viewportOfScreen.x, 1e-5, what + " back to viewport");
                    Vector3 screenOfViewport = camera.ViewportToScreenPoint(viewport);
                    Near(screen.y, screenOfViewport.y, 1e-5, what + " back to screen");
                    Vector3 fromViewport = camera.ViewportToWorldPoint(viewport);
                    Vector3 fromScreen = camera.ScreenToWorldPoint(screen);
                    for (int axis = 0; axis < 3; axis++)
                    {
                        Near(p[axis], fromViewport[axis], 1e-4, what + " unprojected");
                        Near(p[axis], fromScreen[axis], 1e-4, what + " unprojected from the screen");
                    }
                    Vector3 toward = (world - camera.transform.position).normalized;
                    Ray viewportRay = camera.ViewportPointToRay(viewport);
                    Ray screenRay = camera.ScreenPointToRay(screen);
                    for (int axis = 0; axis < 3; axis++)
                    {
                        Near(toward[axis], viewportRay.direction[axis], 1e-4, what + " ray");
                        Near(toward[axis], screenRay.direction[axis], 1e-4, what + " screen ray");
                    }
                }
                Object.DestroyImmediate(camera.gameObject);
            }
        }

        public static void ObliqueMatricesMatchTheReferenceTable()
        {
            Camera camera = MakeCamera("Oblique");
            for (int c = 0; c < CameraReferenceTables.ObliqueInputs.Length; c++)
            {
                float[] k = CameraReferenceTables.ObliqueInputs[c];
                camera.fieldOfView = k[0];
                camera.aspect = k[1];
                camera.nearClipPlane = k[2];
                camera.farClipPlane = k[3];
                Matrix4x4 before = camera.projectionMatrix;
                Matrix4x4 oblique = camera.CalculateObliqueMatrix(new Vector4(k[4], k[5], k[6], k[7]));
                for (int i = 0; i < 16; i++)
                    Near(CameraReferenceTables.ObliqueResults[c][i], oblique[i], 1e-5, "case " + c + ", element " + i);
                Assert.AreEqual(before, camera.projectionMatrix, "the camera keeps its projection");
            }
            Object.DestroyImmediate(camera.gameObject);
        }

        // Exact, longer and shorter arrays; a null one; the order of equal depths.
        public static void GetAllCamerasFillsExactAndLongerArrays()
        {
            int before = Camera.allCamerasCount;
            Camera later = MakeCamera("Later");
            later.depth = 5f;
            Camera first = MakeCamera("Equal1");
            Camera second = MakeCamera("Equal2");
            int count = Camera.allCamerasCount;
            Assert.AreEqual(before + 3, count);
            Camera[] exact = new Camera[count];
            Assert.AreEqual(count, Camera.GetAllCameras(exact));
            int one = Array.IndexOf(exact, first), two = Array.IndexOf(exact, second), five = Array.IndexOf(exact, later);
            Assert.IsTrue(one >= 0 && one < two && two < five, "equal depths in the order enabled, then depth 5");
            Camera[] longer = new Camera[count + 2];
            for (int i = 0; i < longer.Length; i++)
                longer[i] = first;
            Assert.AreEqual(count, Camera.GetAllCameras(longer));
            Assert.IsNull(longer[count]);
            Assert.IsNull(longer[count + 1]);
            CollectionAssert.AreEqual(exact, Camera.allCameras);
            ArgumentException shorter = Assert.Throws<ArgumentException>(() => Camera.GetAllCameras(new Camera[count - 1]));
            Assert.AreEqual("Passed in array to fill with cameras is to small to hold the number of cameras. Use " +
                            "Camera.allCamerasCount to get the needed size.", shorter.Message);
            NullReferenceException none = Assert.Throws<NullReferenceException>(() => Camera.GetAllCameras(null));
            Assert.AreEqual("(null)", none.Message);
            Object.DestroyImmediate(later.gameObject);
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(second.gameObject);
        }

        public static void MainIsTheEnabledCameraTaggedMainCamera()
        {
            Camera other = MakeCamera("Untagged");
            Assert.IsNull(Camera.main);
            Camera tagged = MakeCamera("Tagged");
            tagged.gameObject.tag = "MainCamera";
            tagged.enabled = false;
            Assert.IsNull(Camera.main);
            tagged.enabled = true;
            Assert.AreEqual(tagged, Camera.main);
            Assert.AreEqual(tagged, Camera.mainAlias);
            Object.DestroyImmediate(tagged.gameObject);
            Object.DestroyImmediate(other.gameObject);
            Assert.IsNull(Camera.main);
        }

        // The one-argument forms render all six faces (the host counts them); null targets log.
        public static void RenderToCubemapOfAllFaces()
        {
            Camera camera = MakeCamera("Cube");
            Cubemap cubemap = new Cubemap(16, TextureFormat.ARGB32, false);
            Assert.IsTrue(camera.RenderToCubemap(cubemap));
            Assert.IsFalse(camera.RenderToCubemap((Cubemap)null));
            Assert.IsFalse(camera.RenderToCubemap((RenderTexture)null));
            Object.DestroyImmediate(cubemap);
            Object.DestroyImmediate(camera.gameObject);
        }

        public static void RenderToCubemapOfTwoFaces()
        {
            Camera camera = MakeCamera("Cube");
            Cubemap cubemap = new Cubemap(16, TextureFormat.RGB24, false);
            Assert.IsTrue(camera.RenderToCubemap(cubemap, 5));
            Object.DestroyImmediate(cubemap);
            Object.DestroyImmediate(camera.gameObject);
        }

        // Texture buffers make the camera measure itself by them; buffers of two sizes
        // are refused (logged) and change nothing; the display's buffers bring the screen back.
        public static void TargetBuffersOfTexturesSizeTheCamera()
        {
            Camera camera = MakeCamera("Buffers");
            Rect screen = camera.pixelRect;
            RenderTexture first = new RenderTexture(32, 16, 24);
            RenderTexture second = new RenderTexture(32, 16, 0);
            RenderTexture wide = new RenderTexture(64, 16, 0);
            camera.SetTargetBuffers(new[] { first.colorBuffer, second.colorBuffer }, first.depthBuffer);
            Assert.AreEqual(new Rect(0f, 0f, 32f, 16f), camera.pixelRect);
            Assert.AreEqual(2f, camera.aspect);
            camera.SetTargetBuffers(new[] { first.colorBuffer, wide.colorBuffer }, first.depthBuffer);
            Assert.AreEqual(new Rect(0f, 0f, 32f, 16f), camera.pixelRect);
            camera.SetTargetBuffers(Display.main.colorBuffer, Display.main.depthBuffer);
            Assert.AreEqual(screen, camera.pixelRect);
            camera.SetTargetBuffers(second.colorBuffer, first.depthBuffer);
            Assert.AreEqual(new Rect(0f, 0f, 32f, 16f), camera.pixelRect);
            Assert.IsNull(camera.targetTexture);
            Object.DestroyImmediate(camera.gameObject);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            Object.DestroyImmediate(wide);
        }

        public static void SmallCallsAnswerAsTheEngineDoes()
        {
            Camera camera = MakeCamera("Small");
            Assert.IsTrue(camera.IsFiltered(null));
            Assert.IsTrue(camera.IsFiltered(camera.gameObject));
            Assert.IsFalse(camera.stereoEnabled);
            camera.fieldOfViewAlias = 33f;
            Assert.AreEqual(33f, camera.fieldOfView);
            camera.nearClipPlaneAlias = 0.5f;
            camera.farClipPlaneAlias = 90f;
            Assert.AreEqual(0.5f, camera.nearClipPlane);
            Assert.AreEqual(90f, camera.farClipPlaneAlias);
            camera.isOrthographic = true;
            Assert.IsTrue(camera.orthographic);
            Camera.SetupCurrent(camera);
            Assert.AreEqual(camera, Camera.current);
            Camera.SetupCurrent(null);
            Assert.IsNull(Camera.current);
            // Logged, nothing changes.
            camera.CopyFrom(null);
            camera.SetTargetBuffers(new RenderBuffer[0], new RenderBuffer());
            camera.SetTargetBuffers(new RenderBuffer[5], new RenderBuffer());
            Assert.AreEqual(90f, camera.farClipPlane);
            Object.DestroyImmediate(camera.gameObject);
        }

        // The host's screen is 640 x 960.
        public static void ScreenSizeComesFromTheScreen()
        {
            Camera camera = MakeCamera("Screen");
            Assert.AreEqual(640f, camera.GetScreenWidth());
            Assert.AreEqual(960f, camera.GetScreenHeight());
            Object.DestroyImmediate(camera.gameObject);
        }

        // Calls that check another argument first report it even for a destroyed camera.
        public static void ADestroyedCameraRaisesUnlessAnotherArgumentFailsFirst()
        {
            Camera camera = MakeCamera("Gone");
            Object.DestroyImmediate(camera);
            Assert.Throws<NullReferenceException>(() => { float unused = camera.fieldOfView; });
            Assert.Throws<NullReferenceException>(() => camera.CalculateObliqueMatrix(new Vector4(0, 0, -1, -1)));
            Assert.Throws<NorvaException>(() => camera.layerCullDistances = new float[31]);
            camera.SetTargetBuffers((RenderBuffer[])null, new RenderBuffer());
            Assert.IsFalse(camera.RenderToCubemap((Cubemap)null));
            camera.CopyFrom(null);
        }
    }
}
