// Shaders and materials from scripts inside the engine: a shader found by name,
// a material made of it, colours set and read in gamma and linear space, and a
// pass refused.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ShaderScenarios
    {
        // The last material a scenario made, for the host to look at.
        public static Material Made;

        static Material MakeColored()
        {
            Shader shader = Shader.Find("Test/Colored");
            Assert.IsNotNull(shader);
            Assert.IsTrue(shader.isSupported);
            Material material = new Material(shader);
            Assert.AreEqual("Test/Colored", material.name);
            Assert.AreEqual(shader, material.shader);
            Made = material;
            return material;
        }

        static void AssertColor(Color expected, Color actual)
        {
            Assert.AreEqual(expected.r, actual.r, 1e-4f);
            Assert.AreEqual(expected.g, actual.g, 1e-4f);
            Assert.AreEqual(expected.b, actual.b, 1e-4f);
            Assert.AreEqual(expected.a, actual.a, 1e-6f);
        }

        // Colours read back as they were set, whatever space the sheet keeps them in.
        public static void ColorsReadBackAsSet()
        {
            Material material = MakeColored();
            Color half = new Color(0.5f, 0.5f, 0.5f, 0.5f);
            material.SetColor("_Color", half);
            AssertColor(half, material.GetColor("_Color"));
            material.SetColor("_Offsets", half);
            AssertColor(half, material.GetColor("_Offsets"));
            Assert.IsTrue(material.HasProperty("_Color"));
            Assert.IsFalse(material.HasProperty("_Nothing"));
            Assert.AreEqual(Shader.PropertyToID("_Color"), Shader.PropertyToID("_Color"));
            Assert.IsNull(Shader.Find("Test/Nowhere"));

            material.SetFloat("_Glossiness", 0.75f);
            Assert.AreEqual(0.75f, material.GetFloat("_Glossiness"));
            material.SetTextureScale("_MainTex", new Vector2(2f, 3f));
            Assert.AreEqual(new Vector2(2f, 3f), material.GetTextureScale("_MainTex"));
            Assert.AreEqual(Vector2.zero, material.GetTextureOffset("_MainTex"));
            Assert.AreEqual(Matrix4x4.identity, material.GetMatrix("_NoMatrix"));

            material.EnableKeyword("SCRIPT_KEY");
            material.EnableKeyword("SCRIPT_KEY");
            Assert.AreEqual(new string[] { "SCRIPT_KEY" }, material.shaderKeywords);
            Material copy = new Material(material);
            Assert.AreEqual(0, copy.shaderKeywords.Length);
            AssertColor(half, copy.GetColor("_Color"));
            Assert.AreEqual(2000, copy.renderQueue);
            copy.renderQueue = 3000;
            Assert.AreEqual(3000, copy.renderQueue);
        }

        public static void SetPassRefusesPassesOutsideSubShaderZero()
        {
            Material material = MakeColored();
            Assert.AreEqual(1, material.passCount);
            Assert.IsFalse(material.SetPass(-1));
            Assert.IsFalse(material.SetPass(1));
            Assert.IsTrue(material.SetPass(0));
        }

        // Shader text from a script: a good text builds a shader of its own, one with a
        // syntax error leaves its material drawing with the error shader.
        public static void ShaderTextFromAScript()
        {
            Material good = new Material("Shader \"Script/Good\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
            Assert.IsTrue(good.shader.isSupported);
            Assert.AreEqual("Script/Good", good.name);
            Material broken = new Material("Shader \"Script/Broken\" {\n  SubShader {\n    Pass { Cull Sideways }\n  }\n}\n");
            Assert.IsFalse(broken.shader.isSupported);
            Made = broken;
        }

        public static void PropertyBlocksKeepTheirShapes()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_BlockFloat", 0.5f);
            block.SetVector("_BlockFloat", new Vector4(1, 2, 3, 4));
            Assert.AreEqual(0.5f, block.GetFloat("_BlockFloat"));
            Assert.AreEqual(Vector4.zero, block.GetVector("_BlockFloat"));
            block.AddFloat("_Twice", 1f);
            block.AddFloat("_Twice", 2f);
            Assert.AreEqual(1f, block.GetFloat("_Twice"));
            block.Clear();
            Assert.AreEqual(0f, block.GetFloat("_Twice"));
            Assert.AreEqual(Matrix4x4.identity, block.GetMatrix("_Nothing"));
        }
    }
}
