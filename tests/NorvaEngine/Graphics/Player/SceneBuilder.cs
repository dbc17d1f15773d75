// Builds the whole scene at run time from managed code: a camera at the origin
// facing +z (field of view 60, black background); a cube of side 1.2 built
// face by face, centred at (-0.5, 0.6, 6) and turned 45 degrees about y, with
// the builtin diffuse shader in colour (1, 0.8, 0.6); a white directional
// light of intensity 0.5 shining along (0.8, 0, 0.6); ambient light 0.2; and a
// green text mesh "NORVA" centred at (0.3, -1.2, 6). The text renderer's world
// bounds are logged for the checker.
using NorvaEngine;

public class SceneBuilder : MonoBehaviour
{
    int frames;

    void Start()
    {
        GameObject eye = new GameObject("Eye", typeof(Camera));
        Camera camera = eye.camera;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color(0, 0, 0, 1);
        camera.fieldOfView = 60f;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 100f;
        camera.renderingPath = RenderingPath.Forward;

        Material lit = new Material(Shader.Find("Diffuse"));
        lit.SetColor("_Color", new Color(1f, 0.8f, 0.6f, 1f));
        GameObject cube = new GameObject("Cube", typeof(MeshFilter), typeof(MeshRenderer));
        cube.GetComponent<MeshFilter>().sharedMesh = BuildCube(1.2f);
        cube.renderer.sharedMaterial = lit;
        cube.transform.position = new Vector3(-0.5f, 0.6f, 6f);
        cube.transform.rotation = Quaternion.AngleAxis(45f, Vector3.up);

        RenderSettings.ambientLight = new Color(0.2f, 0.2f, 0.2f, 1f);
        GameObject sun = new GameObject("Sun", typeof(Light));
        Light light = sun.light;
        light.type = LightType.Directional;
        light.color = Color.white;
        light.intensity = 0.5f;
        sun.transform.rotation = Quaternion.LookRotation(new Vector3(0.8f, 0f, 0.6f));

        GameObject sign = new GameObject("Sign");
        sign.transform.position = new Vector3(0.3f, -1.2f, 6f);
        TextMesh text = sign.AddComponent<TextMesh>();
        Font font = Resources.GetBuiltinResource<Font>("Arial.ttf");
        text.font = font;
        text.fontSize = 32;
        text.characterSize = 0.2f;
        text.anchor = TextAnchor.MiddleCenter;
        text.color = new Color(0f, 1f, 0f, 1f);
        text.text = "NORVA";
        sign.renderer.sharedMaterial = font.material;
    }

    void Update()
    {
        if (++frames != 2)
            return;
        Bounds b = GameObject.Find("Sign").renderer.bounds;
        Vector3 min = b.min, max = b.max;
        Debug.Log(string.Format(System.Globalization.CultureInfo.InvariantCulture, "text bounds {0:R} {1:R} {2:R} {3:R} {4:R} {5:R}",
                                min.x, min.y, min.z, max.x, max.y, max.z));
    }

    // Four vertices and two triangles per face, each face with its own normal.
    static Mesh BuildCube(float side)
    {
        Vector3[,] faces = {
            { new Vector3(0, 0, -1), new Vector3(1, 0, 0), new Vector3(0, 1, 0) },
            { new Vector3(0, 0, 1), new Vector3(-1, 0, 0), new Vector3(0, 1, 0) },
            { new Vector3(-1, 0, 0), new Vector3(0, 0, -1), new Vector3(0, 1, 0) },
            { new Vector3(1, 0, 0), new Vector3(0, 0, 1), new Vector3(0, 1, 0) },
            { new Vector3(0, 1, 0), new Vector3(1, 0, 0), new Vector3(0, 0, 1) },
            { new Vector3(0, -1, 0), new Vector3(1, 0, 0), new Vector3(0, 0, -1) },
        };
        Vector3[] vertices = new Vector3[24];
        Vector3[] normals = new Vector3[24];
        int[] triangles = new int[36];
        float half = side * 0.5f;
        for (int f = 0; f < 6; f++)
        {
            Vector3 n = faces[f, 0], u = faces[f, 1], v = faces[f, 2];
            for (int corner = 0; corner < 4; corner++)
            {
                float cu = (corner & 1) != 0 ? half : -half;
                float cv = (corner & 2) != 0 ? half : -half;
                vertices[f * 4 + corner] = n * half + u * cu + v * cv;
                normals[f * 4 + corner] = n;
            }
            int first = f * 4;
            int[] face = { first, first + 3, first + 1, first, first + 2, first + 3 };
            face.CopyTo(triangles, f * 6);
        }
        Mesh mesh = new Mesh();
        mesh.name = "Built cube";
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.triangles = triangles;
        mesh.RecalculateBounds();
        return mesh;
    }
}
