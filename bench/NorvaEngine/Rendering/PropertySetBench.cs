// Script side of the property-set benchmark: one frame sets 10,000 properties
// of scene objects (positions of 3,334 transforms, a colour by property ID on
// 3,333 materials, the enabled flag of 3,333 renderers), with values that
// change every frame; and the managed bytes a run of frames allocates.
using System;

namespace NorvaEngine.Tests
{
    public static class PropertySetBench
    {
        public const int Positions = 3334;
        public const int Colours = 3333;
        public const int Flags = 3333;

        public static Transform[] transforms;
        public static Material[] materials;
        public static Renderer[] renderers;
        public static int colorID;
        static int s_Frame;

        public static void Setup()
        {
            Shader shader = new Material("Shader \"Bench/Tint\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color [_Color] } } }").shader;
            colorID = Shader.PropertyToID("_Color");
            transforms = new Transform[Positions];
            materials = new Material[Colours];
            renderers = new Renderer[Flags];
            for (int i = 0; i < Positions; i++)
            {
                GameObject go = new GameObject("Block", typeof(MeshFilter), typeof(MeshRenderer));
                transforms[i] = go.transform;
                if (i < Colours)
                {
                    materials[i] = new Material(shader);
                    go.renderer.sharedMaterial = materials[i];
                }
                if (i < Flags)
                    renderers[i] = go.renderer;
            }
        }

        // frames frames of sets; the values depend on the frame so that none repeats the last.
        public static int Frames(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                int frame = ++s_Frame;
                float t = frame & 1023;
                for (int i = 0; i < Positions; i++)
                    transforms[i].position = new Vector3(i, t, 0f);
                Color colour = new Color(t * (1f / 1024f), 0.5f, 0.25f, 1f);
                for (int i = 0; i < Colours; i++)
                    materials[i].SetColor(colorID, colour);
                bool odd = (frame & 1) != 0;
                for (int i = 0; i < Flags; i++)
                    renderers[i].enabled = odd;
            }
            return frames;
        }

        // Managed bytes allocated by frames frames after a warm-up frame.
        public static int AllocatedOver(int frames)
        {
            Frames(1);
            long before = GC.GetTotalMemory(false);
            Frames(frames);
            return (int)(GC.GetTotalMemory(false) - before);
        }
    }
}
