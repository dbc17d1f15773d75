// Script side of the per-frame call benchmark: one frame makes 10,000 calls,
// a quarter each of LineRenderer.SetPosition, Texture.filterMode,
// GL.Vertex3 and a TextGenerator.Populate that hits the layout cache.
using System;

namespace NorvaEngine.Tests
{
    public static class ScriptCallsBench
    {
        public const int PointCount = 64;
        static LineRenderer s_Line;
        static Texture2D s_Texture;
        static TextGenerator s_Generator;
        static TextGenerationSettings s_Settings;
        static string s_Text = "Pet shop: 12 coins";

        public static void Setup()
        {
            GameObject go = new GameObject("Line");
            s_Line = go.AddComponent<LineRenderer>();
            s_Line.SetVertexCount(PointCount);
            s_Texture = new Texture2D(4, 4);
            s_Generator = new TextGenerator();
            s_Settings = new TextGenerationSettings();
            s_Settings.font = new Font("Bench");
            s_Settings.color = new Color(1f, 0.5f, 0.25f, 1f);
            s_Settings.lineSpacing = 1f;
            s_Settings.generationExtents = new Vector2(200f, 50f);
            s_Settings.pivot = new Vector2(0.5f, 0.5f);
            s_Generator.Populate(s_Text, s_Settings);
        }

        public static LineRenderer Line() { return s_Line; }
        public static Texture2D Texture() { return s_Texture; }

        public static int Frame(int calls)
        {
            int quarter = calls / 4;
            int valid = 0;
            for (int i = 0; i < quarter; ++i)
                s_Line.SetPosition(i & (PointCount - 1), new Vector3(i, 0.5f, 1f));
            for (int i = 0; i < quarter; ++i)
                s_Texture.filterMode = (FilterMode)(i & 1);
            GL.Begin(GL.TRIANGLES);
            for (int i = 0; i < quarter; ++i)
                GL.Vertex3(i, 0.5f, 1f);
            GL.End();
            for (int i = 0; i < quarter; ++i)
                valid += s_Generator.Populate(s_Text, s_Settings) ? 1 : 0;
            return valid;
        }

        // Bytes the managed heap grew by over that many frames after a warm-up.
        public static int AllocatedOverFrames(int frames)
        {
            Frame(10000);
            long before = GC.GetTotalMemory(false);
            for (int f = 0; f < frames; ++f)
                Frame(10000);
            return (int)(GC.GetTotalMemory(false) - before);
        }
    }
}
