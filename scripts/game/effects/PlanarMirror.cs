// A flat reflecting surface: whenever a camera is about to draw the mirror's
// renderer, the scene as seen in the mirror is rendered into a texture by a
// hidden reflection camera of that camera, with the mirror plane as the near
// clipping plane, and the mirror's materials get the texture and the matrix
// that maps their points onto it. The plane passes through the object's
// position; its normal is the object's up axis.
using System.Collections;
using NorvaEngine;
using L = RichMarkup.MarkupLiterals;

public class PlanarMirror : MonoBehaviour
{
    Hashtable reflectionCameras = new Hashtable();
    RenderTexture reflectionTexture;
    public bool suppressPixelLights = true;
    public int reflectionTextureSize = 256;
    public float clipPlaneOffset = 0.07f;
    public int reflectionLayers = -1;
    int builtTextureSize;
    static bool isRenderingReflection;

    // Layer 4, the built-in water layer, never shows in a reflection.
    const int WaterLayerBit = 1 << 4;
    // Hidden and not saved.
    const HideFlags CameraHideFlags = (HideFlags)13;
    const HideFlags TextureHideFlags = (HideFlags)4;

    public RenderTexture ReflectionTexture { get { return reflectionTexture; } }
    public int ReflectionCameraCount { get { return reflectionCameras.Count; } }

    public Camera ReflectionCameraOf(Camera source) { return reflectionCameras[source] as Camera; }

    public void OnWillRenderObject()
    {
        Renderer mirrorRenderer = GetComponent<Renderer>();
        if (!enabled || mirrorRenderer == null || mirrorRenderer.sharedMaterial == null || !mirrorRenderer.enabled)
            return;
        Camera source = Camera.current;
        if (source == null)
            return;
        // A reflection seen in a mirror (this one too) shows what its texture last held.
        if (isRenderingReflection)
            return;
        isRenderingReflection = true;
        int savedPixelLights = QualitySettings.pixelLightCount;
        try
        {
            Camera reflectionCamera = PrepareReflectionTargets(source);
            Vector3 position = transform.position;
            Vector3 normal = transform.up;
            if (suppressPixelLights)
                QualitySettings.pixelLightCount = 0;
            CopyCameraSettings(source, reflectionCamera);

            float d = -Vector3.Dot(normal, position) - clipPlaneOffset;
            var plane = new Vector4(normal.x, normal.y, normal.z, d);
            Matrix4x4 reflection = Matrix4x4.zero;
            BuildReflectionMatrix(ref reflection, plane);
            Vector3 oldPosition = source.transform.position;
            Vector3 newPosition = reflection.MultiplyPoint(oldPosition);
            reflectionCamera.worldToCameraMatrix = source.worldToCameraMatrix * reflection;

            Vector4 clipPlane = CameraSpaceClipPlane(reflectionCamera, position, normal, 1.0f);
            Matrix4x4 projection = source.projectionMatrix;
            MakeObliqueProjection(ref projection, clipPlane);
            reflectionCamera.projectionMatrix = projection;
            reflectionCamera.cullingMask = reflectionLayers & ~WaterLayerBit;
            reflectionCamera.targetTexture = reflectionTexture;

            // Reflected, every triangle's winding flips.
            GL.SetRevertBackfacing(true);
            try
            {
                reflectionCamera.transform.position = newPosition;
                Vector3 euler = source.transform.eulerAngles;
                reflectionCamera.transform.eulerAngles = new Vector3(0f, euler.y, euler.z);
                reflectionCamera.Render();
                reflectionCamera.transform.position = oldPosition;
            }
            finally
            {
                GL.SetRevertBackfacing(false);
            }

            Material[] materials = mirrorRenderer.sharedMaterials;
            foreach (Material material in materials)
                if (material != null && material.HasProperty(L.MirrorTextureProperty))
                    material.SetTexture(L.MirrorTextureProperty, reflectionTexture);

            // Clip coordinates -1..1 to texture coordinates 0..1, through the source
            // camera's own projection (not the oblique one), the mirror's scale taken out.
            Matrix4x4 toTexture = Matrix4x4.TRS(new Vector3(0.5f, 0.5f, 0.5f), Quaternion.identity, new Vector3(0.5f, 0.5f, 0.5f));
            Vector3 scale = transform.lossyScale;
            Matrix4x4 unscale = Matrix4x4.identity;
            unscale[0, 0] = 1.0f / scale.x;
            unscale[1, 1] = 1.0f / scale.y;
            unscale[2, 2] = 1.0f / scale.z;
            Matrix4x4 local = transform.localToWorldMatrix * unscale;
            Matrix4x4 textureMatrix = toTexture * source.projectionMatrix * source.worldToCameraMatrix * local;
            foreach (Material material in materials)
                if (material != null)
                    material.SetMatrix(L.MirrorMatrixProperty, textureMatrix);
        }
        finally
        {
            // Also after a render that threw: the light count, winding and guard come
            // back, so the mirrors keep working.
            if (suppressPixelLights)
                QualitySettings.pixelLightCount = savedPixelLights;
            isRenderingReflection = false;
        }
    }

    public void OnDisable()
    {
        if (reflectionTexture != null)
        {
            DestroyImmediate(reflectionTexture);
            reflectionTexture = null;
        }
        foreach (DictionaryEntry entry in reflectionCameras)
        {
            Camera camera = entry.Value as Camera;
            if (camera != null)
                DestroyImmediate(camera.gameObject);
        }
        reflectionCameras.Clear();
    }

    Camera PrepareReflectionTargets(Camera source)
    {
        if (reflectionTexture == null || builtTextureSize != reflectionTextureSize)
        {
            if (reflectionTexture != null)
                DestroyImmediate(reflectionTexture);
            reflectionTexture = new RenderTexture(reflectionTextureSize, reflectionTextureSize, 16);
            reflectionTexture.name = L.MirrorTextureNamePrefix + GetInstanceID();
            reflectionTexture.isPowerOfTwo = true;
            reflectionTexture.hideFlags = TextureHideFlags;
            builtTextureSize = reflectionTextureSize;
        }
        Camera camera = reflectionCameras[source] as Camera;
        if (camera == null)
        {
            var made = new GameObject(L.MirrorCameraNamePrefix + GetInstanceID() + L.MirrorCameraNameSeparator + source.GetInstanceID(),
                                      typeof(Camera), typeof(Skybox));
            camera = made.GetComponent<Camera>();
            camera.enabled = false;
            camera.transform.position = transform.position;
            camera.transform.rotation = transform.rotation;
            made.AddComponent(L.MirrorCameraExtraComponent);
            made.hideFlags = CameraHideFlags;
            reflectionCameras[source] = camera;
        }
        return camera;
    }

    public static void CopyCameraSettings(Camera source, Camera destination)
    {
        if (destination == null)
            return;
        destination.clearFlags = source.clearFlags;
        destination.backgroundColor = source.backgroundColor;
        if (source.clearFlags == CameraClearFlags.Skybox)
        {
            Skybox sourceSky = source.GetComponent(typeof(Skybox)) as Skybox;
            Skybox destinationSky = destination.GetComponent(typeof(Skybox)) as Skybox;
            if (sourceSky == null || sourceSky.material == null)
            {
                if (destinationSky != null)
                    destinationSky.enabled = false;
            }
            else if (destinationSky != null)
            {
                destinationSky.enabled = true;
                destinationSky.material = sourceSky.material;
            }
        }
        destination.farClipPlane = source.farClipPlane;
        destination.nearClipPlane = source.nearClipPlane;
        destination.orthographic = source.orthographic;
        destination.fieldOfView = source.fieldOfView;
        destination.aspect = source.aspect;
        destination.orthographicSize = source.orthographicSize;
    }

    // The reflection about the plane (a, b, c, d): points p with a x + b y + c z + d = 0 stay.
    public static void BuildReflectionMatrix(ref Matrix4x4 m, Vector4 plane)
    {
        float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
        m.m00 = 1f - 2f * a * a;
        m.m01 = -2f * a * b;
        m.m02 = -2f * a * c;
        m.m03 = -2f * d * a;
        m.m10 = -2f * b * a;
        m.m11 = 1f - 2f * b * b;
        m.m12 = -2f * b * c;
        m.m13 = -2f * d * b;
        m.m20 = -2f * c * a;
        m.m21 = -2f * c * b;
        m.m22 = 1f - 2f * c * c;
        m.m23 = -2f * d * c;
        m.m30 = 0f;
        m.m31 = 0f;
        m.m32 = 0f;
        m.m33 = 1f;
    }

    // The mirror plane, pushed along its normal by the clip offset, in the camera's view space.
    public Vector4 CameraSpaceClipPlane(Camera camera, Vector3 position, Vector3 normal, float sideSign)
    {
        return ViewSpacePlane(camera.worldToCameraMatrix, position, normal, sideSign, clipPlaneOffset);
    }

    public static Vector4 ViewSpacePlane(Matrix4x4 view, Vector3 position, Vector3 normal, float sideSign, float offset)
    {
        Vector3 offsetPosition = position + normal * offset;
        Vector3 q = view.MultiplyPoint(offsetPosition);
        Vector3 n = view.MultiplyVector(normal).normalized * sideSign;
        return new Vector4(n.x, n.y, n.z, -Vector3.Dot(q, n));
    }

    // Makes the clip plane (in view space) the projection's near plane.
    public static void MakeObliqueProjection(ref Matrix4x4 projection, Vector4 clipPlane)
    {
        Vector4 q = projection.inverse * new Vector4(Sign(clipPlane.x), Sign(clipPlane.y), 1.0f, 1.0f);
        Vector4 f = clipPlane * (2.0f / Vector4.Dot(clipPlane, q));
        projection[2] = f.x - projection[3];
        projection[6] = f.y - projection[7];
        projection[10] = f.z - projection[11];
        projection[14] = f.w - projection[15];
    }

    public static float Sign(float x)
    {
        if (x > 0.0f)
            return 1.0f;
        if (x < 0.0f)
            return -1.0f;
        return 0.0f;
    }
}
