// On the first frame: fills a 4 x 4 texture with SetPixels32 (bottom rows red
// left, blue right; top rows green left, white right), puts it on a two-unit
// quad at depth 5 with a material on the builtin shader found by name
// ("Unlit/Texture"), and makes a 64 x 64 render texture the level camera's
// target. On the third frame, when the camera has drawn into it, reads it back
// with ReadPixels and writes it as PNG to "roundtrip.png" in the documents folder.
using System.IO;
using NorvaEngine;

public class TextureRoundTrip : MonoBehaviour
{
    public Camera view;
    RenderTexture target;
    int frame;

    void Update()
    {
        ++frame;
        if (frame == 1)
            Build();
        else if (frame == 3)
            ReadBack();
    }

    void Build()
    {
        Color32 red = new Color32(255, 0, 0, 255), blue = new Color32(0, 0, 255, 255);
        Color32 green = new Color32(0, 255, 0, 255), white = new Color32(255, 255, 255, 255);
        Color32[] texels = new Color32[16];
        for (int i = 0; i < texels.Length; ++i)
        {
            bool left = i % 4 < 2, bottom = i / 4 < 2;
            texels[i] = bottom ? (left ? red : blue) : (left ? green : white);
        }
        Texture2D source = new Texture2D(4, 4, TextureFormat.RGBA32, false);
        source.filterMode = FilterMode.Point;
        source.SetPixels32(texels);
        source.Apply();

        Shader shader = Shader.Find("Unlit/Texture");
        Material material = new Material(shader);
        material.mainTexture = source;
        Debug.Log("TextureRoundTrip: material on " + material.shader.name);

        Mesh quad = new Mesh();
        quad.vertices = new Vector3[] { new Vector3(-1f, -1f, 5f), new Vector3(1f, -1f, 5f), new Vector3(1f, 1f, 5f), new Vector3(-1f, 1f, 5f) };
        quad.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(1f, 1f), new Vector2(0f, 1f) };
        quad.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
        quad.RecalculateBounds();
        GameObject drawn = new GameObject("Quad");
        drawn.AddComponent<MeshFilter>().sharedMesh = quad;
        drawn.AddComponent("MeshRenderer");
        drawn.GetComponent<Renderer>().sharedMaterial = material;

        target = new RenderTexture(64, 64, 16);
        view.targetTexture = target;
    }

    void ReadBack()
    {
        RenderTexture.active = target;
        Texture2D readBack = new Texture2D(64, 64, TextureFormat.RGB24, false);
        readBack.ReadPixels(new Rect(0, 0, 64, 64), 0, 0);
        readBack.Apply();
        RenderTexture.active = null;
        view.targetTexture = null;
        byte[] png = readBack.EncodeToPNG();
        File.WriteAllBytes(Path.Combine(Application.persistentDataPath, "roundtrip.png"), png);
        Debug.Log("TextureRoundTrip: read back " + png.Length + " bytes of PNG");
    }
}
