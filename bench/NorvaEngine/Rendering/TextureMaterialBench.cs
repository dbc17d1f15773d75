// Script sides of the texture and material benchmarks: a 1024 x 1024 texture's
// texels written and read back as Color32, and a material colour set by ID.
namespace NorvaEngine.Tests
{
    public static class TextureMaterialBench
    {
        public const int Side = 1024;
        static Texture2D s_Texture;
        static Color32[] s_Texels;
        static Material s_Material;
        static int s_ColorID;

        public static void Setup()
        {
            s_Texture = new Texture2D(Side, Side, TextureFormat.RGBA32, false);
            s_Texels = new Color32[Side * Side];
            for (int i = 0; i < s_Texels.Length; ++i)
                s_Texels[i] = new Color32((byte)i, (byte)(i >> 8), (byte)(i >> 16), 255);
            s_Material = new Material("Shader \"Bench/Tint\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color [_Color] } } }");
            s_ColorID = Shader.PropertyToID("_Color");
        }

        // One SetPixels32 and one GetPixels32 of every texel per round.
        public static int Pixels32SetAndGet(int rounds)
        {
            int total = 0;
            for (int r = 0; r < rounds; ++r)
            {
                s_Texture.SetPixels32(s_Texels);
                total += s_Texture.GetPixels32()[r & 1023].r;
            }
            return total;
        }

        public static int SetColorByID(int count)
        {
            for (int i = 0; i < count; ++i)
                s_Material.SetColor(s_ColorID, new Color(i * 0.0001f, 0.5f, 0.25f, 1f));
            return count;
        }
    }
}
