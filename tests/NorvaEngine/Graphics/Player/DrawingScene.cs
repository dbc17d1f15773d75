// Builds and draws a scene from managed code. Every frame a red GL triangle
// (0.55, 0.1), (0.95, 0.1), (0.75, 0.5) in ortho coordinates is drawn into a
// 64 x 64 render texture cleared black. The script's own camera draws nothing
// and blits the render texture to the screen after it has rendered; a second
// camera, later in depth (at the origin facing +z, field of view 60), clears
// depth only and draws over that: a quad of side 1.2 centred at (-1.2, 0.9, 6) facing the
// camera, on the builtin diffuse shader with a 4 x 4 texture filled by
// SetPixels32 in (200, 150, 100); a white directional light of intensity 0.5
// along +z; ambient light 0.2; and a green text mesh "NORVA" centred at
// (-1, -1.2, 6). On the second frame the render texture is read back with
// ReadPixels and two of its texels are logged, with the text's world bounds
// and the device facts Graphics forwards from SystemInfo.
using System.Globalization;
using NorvaEngine;

public class DrawingScene : MonoBehaviour
{
    RenderTexture target;
    Material lines;
    int frames;

    void Start()
    {
        Camera backdrop = gameObject.AddComponent<Camera>();
        backdrop.clearFlags = CameraClearFlags.SolidColor;
        backdrop.backgroundColor = new Color(0f, 0f, 1f, 1f);
        backdrop.cullingMask = 0;
        backdrop.depth = 0f;

        GameObject eye = new GameObject("Eye", typeof(Camera));
        Camera camera = eye.camera;
        camera.clearFlags = CameraClearFlags.Depth;
        camera.depth = 1f;
        camera.fieldOfView = 60f;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 100f;
        camera.renderingPath = RenderingPath.Forward;

        Color32[] texels = new Color32[16];
        for (int i = 0; i < texels.Length; ++i)
            texels[i] = new Color32(200, 150, 100, 255);
        Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        texture.SetPixels32(texels);
        texture.Apply();

        Material lit = new Material(Shader.Find("Diffuse"));
        lit.SetColor("_Color", Color.white);
        lit.mainTexture = texture;
        GameObject card = new GameObject("Card", typeof(MeshFilter), typeof(MeshRenderer));
        card.GetComponent<MeshFilter>().sharedMesh = Quad(0.6f);
        card.renderer.sharedMaterial = lit;
        card.transform.position = new Vector3(-1.2f, 0.9f, 6f);

        RenderSettings.ambientLight = new Color(0.2f, 0.2f, 0.2f, 1f);
        GameObject sun = new GameObject("Sun", typeof(Light));
        sun.light.type = LightType.Directional;
        sun.light.color = Color.white;
        sun.light.intensity = 0.5f;
        sun.transform.rotation = Quaternion.LookRotation(Vector3.forward);

        GameObject sign = new GameObject("Sign");
        sign.transform.position = new Vector3(-1f, -1.2f, 6f);
        TextMesh text = sign.AddComponent<TextMesh>();
        Font font = Resources.GetBuiltinResource<Font>("Arial.ttf");
        text.font = font;
        text.fontSize = 32;
        text.characterSize = 0.2f;
        text.anchor = TextAnchor.MiddleCenter;
        text.color = new Color(0f, 1f, 0f, 1f);
        text.text = "NORVA";
        sign.renderer.sharedMaterial = font.material;

        target = new RenderTexture(64, 64, 0);
        lines = new Material(Shader.Find("Sprites/Default"));
    }

    void Update()
    {
        DrawTriangle();
        if (++frames == 2)
            Report();
    }

    // The back buffer is cleared when the frame's rendering begins, so the
    // blit to the screen happens once this camera has rendered.
    void OnPostRender()
    {
        Graphics.Blit(target, (RenderTexture)null);
    }

    void DrawTriangle()
    {
        RenderTexture.active = target;
        GL.Clear(true, true, new Color(0f, 0f, 0f, 1f));
        GL.PushMatrix();
        GL.LoadOrtho();
        lines.SetPass(0);
        GL.Begin(GL.TRIANGLES);
        GL.Color(new Color(1f, 0f, 0f, 1f));
        GL.Vertex3(0.55f, 0.1f, 0f);
        GL.Vertex3(0.75f, 0.5f, 0f);
        GL.Vertex3(0.95f, 0.1f, 0f);
        GL.End();
        GL.PopMatrix();
        RenderTexture.active = null;
    }

    void Report()
    {
        RenderTexture.active = target;
        Texture2D readBack = new Texture2D(64, 64, TextureFormat.RGB24, false);
        readBack.ReadPixels(new Rect(0, 0, 64, 64), 0, 0);
        readBack.Apply();
        RenderTexture.active = null;
        Log("texel inside", readBack.GetPixel(48, 15));
        Log("texel outside", readBack.GetPixel(16, 48));

        bool same = Graphics.deviceName == SystemInfo.graphicsDeviceName && Graphics.deviceVendor == SystemInfo.graphicsDeviceVendor &&
                    Graphics.deviceVersion == SystemInfo.graphicsDeviceVersion &&
                    Graphics.supportsVertexPrograms == SystemInfo.supportsVertexPrograms;
        Debug.Log("device " + Graphics.deviceName + (same ? " as SystemInfo" : " unlike SystemInfo"));

        Bounds b = GameObject.Find("Sign").renderer.bounds;
        Vector3 min = b.min, max = b.max;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "text bounds {0:R} {1:R} {2:R} {3:R} {4:R} {5:R}",
                                min.x, min.y, min.z, max.x, max.y, max.z));
    }

    static void Log(string what, Color c)
    {
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "{0} {1:R} {2:R} {3:R}", what, c.r, c.g, c.b));
    }

    // A square in the xy plane facing -z (towards the camera).
    static Mesh Quad(float half)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(-half, -half, 0f), new Vector3(half, -half, 0f),
                                        new Vector3(half, half, 0f), new Vector3(-half, half, 0f) };
        mesh.normals = new Vector3[] { -Vector3.forward, -Vector3.forward, -Vector3.forward, -Vector3.forward };
        mesh.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(1f, 1f), new Vector2(0f, 1f) };
        mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
        mesh.RecalculateBounds();
        return mesh;
    }
}
