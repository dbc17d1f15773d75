// Shader, Material and MaterialPropertyBlock from scripts inside the engine:
// property IDs, the managed overloads over them, neutral answers for missing
// properties, tags, passes, interpolation, keywords and the property blocks.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class MaterialBindingScenarios
    {
        // What a scenario made, for the host to look at.
        public static MaterialPropertyBlock Block;

        const string kShaderText =
            "Shader \"Test/Props\" {\n" +
            "  Properties {\n" +
            "    _Color (\"Main\", Color) = (1, 1, 1, 1)\n" +
            "    _MainTex (\"Base\", 2D) = \"white\" {}\n" +
            "    _Glossiness (\"Gloss\", Float) = 0.5\n" +
            "    _Offsets (\"Offsets\", Vector) = (0, 0, 0, 0)\n" +
            "  }\n" +
            "  SubShader { Tags { \"RenderType\" = \"Opaque\" \"Queue\" = \"Transparent\" } Pass { Color (1, 1, 1, 1) } Pass { Color (1, 0, 0, 1) } }\n" +
            "  SubShader { Tags { \"Special\" = \"Yes\" } Pass { Color (0, 1, 0, 1) } }\n" +
            "}\n";

        static Material Make() { return new Material(kShaderText); }

        static void Near(Color expected, Color actual, float tolerance)
        {
            Assert.AreEqual(expected.r, actual.r, tolerance);
            Assert.AreEqual(expected.g, actual.g, tolerance);
            Assert.AreEqual(expected.b, actual.b, tolerance);
            Assert.AreEqual(expected.a, actual.a, 0f);
        }

        public static void PropertyIDs()
        {
            Assert.AreEqual(-1, Shader.PropertyToID(null));
            Assert.AreEqual(Shader.PropertyToID("_Color"), Shader.PropertyToID("_Color"));
            Assert.AreNotEqual(Shader.PropertyToID("_Color"), Shader.PropertyToID("_MainTex"));
            Material material = Make();
            int id = Shader.PropertyToID("_Glossiness");
            material.SetFloat(id, 0.25f);
            Assert.AreEqual(0.25f, material.GetFloat("_Glossiness"));
            Assert.IsTrue(material.HasProperty(id));
            Assert.IsFalse(material.HasProperty("_NoSuchProperty"));
        }

        // Run in both colour spaces: exact in gamma space, up to rounding in linear space.
        public static void VectorsAndColorsShareOneValue()
        {
            float tolerance = QualitySettings.activeColorSpace == ColorSpace.Linear ? 1e-5f : 0f;
            Material material = Make();
            material.SetVector("_Color", new Vector4(0.1f, 0.5f, 0.9f, 0.3f));
            Near(new Color(0.1f, 0.5f, 0.9f, 0.3f), material.GetColor("_Color"), tolerance);
            material.color = new Color(0.2f, 0.4f, 0.6f, 0.8f);
            Vector4 back = material.GetVector(Shader.PropertyToID("_Color"));
            Near(new Color(0.2f, 0.4f, 0.6f, 0.8f), new Color(back.x, back.y, back.z, back.w), tolerance);
            material.SetVector("_Offsets", new Vector4(3f, -2f, 0.5f, 1f));
            Assert.AreEqual(new Color(3f, -2f, 0.5f, 1f), material.GetColor("_Offsets"));
        }

        public static void IntegersAreFloats()
        {
            Material material = Make();
            material.SetInt("_Glossiness", 7);
            Assert.AreEqual(7f, material.GetFloat("_Glossiness"));
            float[] stored = { -1.5f, 2.9f, -2.9f };
            int[] read = { -1, 2, -2 };
            for (int i = 0; i < stored.Length; ++i)
            {
                material.SetFloat("_Glossiness", stored[i]);
                Assert.AreEqual(read[i], material.GetInt("_Glossiness"), "stored " + stored[i]);
                Assert.AreEqual(read[i], material.GetInt(Shader.PropertyToID("_Glossiness")), "stored " + stored[i]);
            }
        }

        public static void MissingPropertiesAnswerNeutrally()
        {
            Material material = Make();
            Assert.AreEqual(0f, material.GetFloat("_Missing"));
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), material.GetColor("_Missing"));
            Assert.IsNull(material.GetTexture("_Missing"));
            Assert.AreEqual(Matrix4x4.identity, material.GetMatrix("_Missing"));
            Assert.AreEqual(new Vector2(1f, 1f), material.GetTextureScale("_Missing"));
            Assert.AreEqual(Vector2.zero, material.GetTextureOffset("_Missing"));
        }

        public static void MainPropertiesAddressTheMainNames()
        {
            Material material = Make();
            material.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(material.color, material.GetColor("_Color"));
            Texture2D texture = new Texture2D(2, 2);
            material.mainTexture = texture;
            Assert.AreEqual(texture, material.GetTexture("_MainTex"));
            material.SetTextureOffset("_MainTex", new Vector2(0.5f, 0.25f));
            Assert.AreEqual(new Vector2(0.5f, 0.25f), material.mainTextureOffset);
            material.mainTextureScale = new Vector2(2f, 3f);
            Assert.AreEqual(new Vector2(2f, 3f), material.GetTextureScale("_MainTex"));
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one);
            material.SetMatrix("_Transform", m);
            Assert.AreEqual(m, material.GetMatrix(Shader.PropertyToID("_Transform")));
        }

        public static void TagsAndQueues()
        {
            Material material = Make();
            Assert.AreEqual("Opaque", material.GetTag("RenderType", false));
            Assert.AreEqual("", material.GetTag("Special", false));
            Assert.AreEqual("Yes", material.GetTag("Special", true));
            Assert.AreEqual("", material.GetTag("Nowhere", true));
            Assert.AreEqual("fallback", material.GetTag("Nowhere", true, "fallback"));
            Assert.AreEqual(3000, material.shader.renderQueue);
            Assert.AreEqual(3000, material.renderQueue);
            material.renderQueue = -5;
            Assert.AreEqual(3000, material.renderQueue);
            material.renderQueue = 2100;
            Assert.AreEqual(2100, material.renderQueue);
            // Without a shader: the tag's default, and the default shader is reported.
            material.shader = null;
            Assert.AreEqual("x", material.GetTag("RenderType", false, "x"));
            Assert.IsNotNull(material.shader);
        }

        public static void CreationForms()
        {
            Material fromText = new Material(kShaderText);
            Material created = Material.Create(kShaderText);
            Assert.AreEqual(fromText.name, created.name);
            Assert.AreEqual(fromText.passCount, created.passCount);
            Assert.AreEqual(fromText.renderQueue, created.renderQueue);
            Material onShader = new Material(fromText.shader);
            Assert.AreEqual(fromText.shader, onShader.shader);
            Assert.Throws<NullReferenceException>(() => new Material((Shader)null));
            Assert.Throws<NullReferenceException>(() => new Material((Material)null));
            ScriptLog.Expect(() => onShader.CopyPropertiesFromMaterial(null), "Trying to copy properties from null material.");
            fromText.SetFloat("_Glossiness", 0.125f);
            onShader.CopyPropertiesFromMaterial(fromText);
            Assert.AreEqual(0.125f, onShader.GetFloat("_Glossiness"));
        }

        public static void PassesFromScripts()
        {
            Material material = Make();
            Assert.AreEqual(2, material.passCount);
            bool result = true;
            ScriptLog.Expect(() => result = material.SetPass(2),
                             "Trying to access pass 2, but material 'Test/Props' subshader (0) has only 2 valid passes.");
            Assert.IsFalse(result);
            ScriptLog.Expect(() => result = material.SetPass(-1),
                             "Trying to access pass -1, but material 'Test/Props' subshader (0) has only 2 valid passes.");
            Assert.IsFalse(result);
            Assert.IsTrue(material.SetPass(1));
        }

        public static void LerpBetweenMaterials()
        {
            Material start = Make(), end = Make(), self = Make();
            start.SetFloat("_Glossiness", 0f);
            end.SetFloat("_Glossiness", 1f);
            start.SetColor("_Color", new Color(0f, 0f, 0f, 0f));
            end.SetColor("_Color", new Color(1f, 1f, 1f, 1f));
            end.SetFloat("_OnlyAtTheEnd", 9f);
            self.SetFloat("_OnlyAtTheEnd", 3f);
            self.Lerp(start, end, 0.25f);
            Assert.AreEqual(0.25f, self.GetFloat("_Glossiness"));
            self.Lerp(start, end, 2f);
            Assert.AreEqual(1f, self.GetFloat("_Glossiness"));
            Assert.AreEqual(1f, self.GetColor("_Color").g);
            Assert.AreEqual(3f, self.GetFloat("_OnlyAtTheEnd"));
        }

        public static void MaterialKeywords()
        {
            Material material = Make();
            material.EnableKeyword("KEY_A");
            material.EnableKeyword("KEY_A");
            material.EnableKeyword("KEY_B");
            CollectionAssert.AreEqual(new string[] { "KEY_A", "KEY_B" }, material.shaderKeywords);
            material.DisableKeyword("KEY_A");
            CollectionAssert.AreEqual(new string[] { "KEY_B" }, material.shaderKeywords);
            material.shaderKeywords = new string[] { "KEY_C", "KEY_D" };
            CollectionAssert.AreEqual(new string[] { "KEY_C", "KEY_D" }, material.shaderKeywords);
            material.shaderKeywords = null;
            Assert.AreEqual(0, material.shaderKeywords.Length);
        }

        // The host filled the keyword table: a new name sets and clears no bit.
        public static void KeywordPastTheLimit()
        {
            Shader.EnableKeyword("PAST_THE_LIMIT");
            Shader.DisableKeyword("PAST_THE_LIMIT");
            Shader.EnableKeyword("PAST_THE_LIMIT");
        }

        // The host reads the values back from the global sheet.
        public static void GlobalValues()
        {
            Shader.SetGlobalFloat("_GlobalFloat", 1.5f);
            Shader.SetGlobalInt(Shader.PropertyToID("_GlobalInt"), 4);
            Shader.SetGlobalVector("_GlobalVector", new Vector4(1f, 2f, 3f, 4f));
            Shader.SetGlobalColor(Shader.PropertyToID("_GlobalColor"), new Color(0.5f, 0.5f, 0.5f, 1f));
            Shader.SetGlobalMatrix("_GlobalMatrix", Matrix4x4.Scale(new Vector3(2f, 3f, 4f)));
            Shader.SetGlobalTexture("_GlobalTexture", new Texture2D(2, 2));
            ScriptLog.Expect(() => Shader.SetGlobalTextureMatrixName("", "_M"), "SetGlobalTextureMatrixName: Invalid empty propertyName");
            ScriptLog.Expect(() => Shader.SetGlobalTextureMatrixName("_GlobalTexture", null),
                             "SetGlobalTextureMatrixName: Invalid empty matrixName");
            Shader.SetGlobalTextureMatrixName("_GlobalTexture", "_GlobalMatrix");
            ScriptLog.Expect(() => Shader.SetGlobalTexGenMode("_NeverAGlobalTexture", TexGenMode.SphereMap));
            Assert.IsNull(Shader.FindBuiltin("No Such Shader"));
            Shader.globalMaximumLOD = 300;
            Assert.AreEqual(300, Shader.globalMaximumLOD);
            Shader.globalMaximumLOD = int.MaxValue;
            Shader shader = Make().shader;
            Assert.AreEqual(-1, shader.maximumLOD);
            shader.maximumLOD = 200;
            Assert.AreEqual(200, shader.maximumLOD);
        }

        public static void NewBlockAnswersNeutrally()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            Assert.AreEqual(0f, block.GetFloat("_Any"));
            Assert.AreEqual(Vector4.zero, block.GetVector("_Any"));
            Assert.AreEqual(Matrix4x4.identity, block.GetMatrix("_Any"));
            Assert.IsNull(block.GetTexture("_Any"));
            block.SetFloat("_Any", 2f);
            block.SetMatrix("_M", Matrix4x4.Scale(new Vector3(2f, 2f, 2f)));
            block.Clear();
            Assert.AreEqual(0f, block.GetFloat("_Any"));
            Assert.AreEqual(Matrix4x4.identity, block.GetMatrix("_M"));
            block.SetFloat("_Any", 3f);
            Assert.AreEqual(3f, block.GetFloat(Shader.PropertyToID("_Any")));
        }

        // The host counts the entries of the block left in Block.
        public static void SetReplacesAddAppends()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_Once", 1f);
            block.SetFloat("_Once", 2f);
            block.AddFloat("_Twice", 1f);
            block.AddFloat("_Twice", 2f);
            Assert.AreEqual(2f, block.GetFloat("_Once"));
            Assert.AreEqual(1f, block.GetFloat("_Twice"));
            ScriptLog.Expect(() => block.SetVector("_Once", new Vector4(1, 2, 3, 4)),
                             "The material property is different from already stored property.");
            Assert.AreEqual(2f, block.GetFloat("_Once"));
            Block = block;
        }

        // Run in both colour spaces.
        public static void BlockColorsFollowTheColorSpace()
        {
            bool linear = QualitySettings.activeColorSpace == ColorSpace.Linear;
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetColor("_Tint", new Color(0.5f, 0.5f, 0.5f, 0.5f));
            block.AddColor(Shader.PropertyToID("_Added"), new Color(1f, 2f, 0.04f, 1f));
            block.SetVector("_Plain", new Vector4(0.5f, 0.5f, 0.5f, 0.5f));
            Vector4 tint = block.GetVector("_Tint");
            Assert.AreEqual(linear ? 0.2140f : 0.5f, tint.x, 1e-4f);
            Assert.AreEqual(0.5f, tint.w);
            Vector4 added = block.GetVector("_Added");
            Assert.AreEqual(1f, added.x);
            Assert.AreEqual(linear ? (float)Math.Pow(2.0, 2.4) : 2f, added.y, 1e-4f);
            Assert.AreEqual(linear ? 0.04f / 12.92f : 0.04f, added.z, 1e-6f);
            Assert.AreEqual(new Vector4(0.5f, 0.5f, 0.5f, 0.5f), block.GetVector("_Plain"));
        }

        public static void BlockTextures()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            Texture2D texture = new Texture2D(2, 2);
            texture.Apply();
            block.SetTexture("_Tex", texture);
            Assert.AreEqual(texture, block.GetTexture("_Tex"));
            ScriptLog.Expect(() => block.SetTexture("_Tex", null), "Invalid argument for SetTexture()");
            ScriptLog.Expect(() => block.AddTexture("_Tex", null), "Invalid argument for AddTexture()");
            Assert.AreEqual(texture, block.GetTexture("_Tex"));
            TestNative.DestroyNow(texture);
            Assert.IsNull(block.GetTexture("_Tex"));
        }

        // A block whose native part is gone raises "GetRef"; a second release does nothing.
        public static void ReleasedBlockRaises()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.NonPublic | BindingFlags.Instance);
            destroy.Invoke(block, null);
            destroy.Invoke(block, null);
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => block.GetFloat("_Any"));
            Assert.AreEqual("GetRef", e.Message);
            Assert.Throws<NullReferenceException>(() => block.SetColor("_Any", Color.red));
        }
    }
}
