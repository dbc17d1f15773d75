// The UI kit's table cases in the real engine. Each case returns a text that
// the native test compares; cases that need frames come in pairs, one that
// builds a scene before the test steps frames and one that reads it after.
using System.Collections.Generic;
using System.Text;
using NorvaEngine;
using Object = NorvaEngine.Object;

namespace UIKitTests
{
    public static class UIKitCases
    {
        const string SolidShader = "Shader \"UIKitTests/Solid\" { SubShader { Pass { Color (1,1,1,1) } } }";
        const string TexturedShader =
            "Shader \"UIKitTests/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { Color (1,1,1,1) } } }";
        static readonly List<Object> made = new List<Object>();
        static readonly Dictionary<string, Material> materials = new Dictionary<string, Material>();

        public static string F(float v) { return v.ToString("0.####", System.Globalization.CultureInfo.InvariantCulture); }

        public static string V(Vector4 v) { return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ", " + F(v.w) + ")"; }

        public static string V(Vector3 v) { return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ")"; }

        // A material of its own with a main texture.
        public static Material TexturedMaterial(string name, Texture texture)
        {
            Material m = new Material(TexturedShader);
            m.name = name;
            m.mainTexture = texture;
            return m;
        }

        public static Material SolidMaterial(string name)
        {
            Material m;
            if (!materials.TryGetValue(name, out m) || m == null)
            {
                m = new Material(SolidShader);
                m.name = name;
                materials[name] = m;
            }
            return m;
        }

        public static GameObject Root(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        public static void Clear()
        {
            for (int i = 0; i < made.Count; ++i)
                if (made[i] != null)
                    Object.DestroyImmediate(made[i]);
            made.Clear();
            // A widget made without a panel above it gets a UI root of the
            // kit's own, camera and all; left behind, its event camera would
            // own the next case's events.
            List<GameObject> kitRoots = new List<GameObject>();
            for (int i = 0; i < UICamera.eventCameras.count; ++i)
                kitRoots.Add(UICamera.eventCameras[i].transform.root.gameObject);
            foreach (GameObject root in kitRoots)
                if (root != null)
                    Object.DestroyImmediate(root);
        }

        static TestQuadWidget Quad(GameObject parent, string material, int depth, float x, float y, int w, int h)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.material = material != null ? SolidMaterial(material) : null;
            q.depth = depth;
            q.width = w;
            q.height = h;
            q.transform.localPosition = new Vector3(x, y, 0f);
            return q;
        }

        // The list container.

        public static string Growth()
        {
            GrowList<int> list = new GrowList<int>();
            StringBuilder text = new StringBuilder();
            for (int i = 1; i <= 65; ++i)
            {
                list.Append(i);
                if (i == 1 || i == 33 || i == 65)
                    text.Append(list.items.Length).Append(' ');
            }
            list.InsertAt(100, -1);
            text.Append(list[65]).Append(' ');
            GrowList<Vector2> pairs = new GrowList<Vector2>();
            float[] keys = { 3, 1, 2, 1, 3, 2 };
            for (int i = 0; i < keys.Length; ++i)
                pairs.Append(new Vector2(keys[i], i));
            pairs.BubbleSort((a, b) => a.x.CompareTo(b.x));
            for (int i = 0; i < pairs.count; ++i)
                text.Append(pairs[i].y);
            text.Append(' ').Append(pairs.PopLast().y).Append(' ').Append(new GrowList<int>().PopLast());
            list.Empty();
            text.Append(' ').Append(list[0]).Append(' ').Append(list.ToExactArray() == null);
            return text.ToString();
        }

        // Anchors and sizes.

        public static string Snap()
        {
            UIAnchorPoint a = new UIAnchorPoint();
            a.SnapToClosest(3f, 3f, 5f);
            string first = F(a.relative) + "/" + a.absolute;
            a.SnapToClosest(-2f, 3f, 5f);
            string second = F(a.relative) + "/" + a.absolute;
            a.Set(0.5f, 2.5f);
            string up = a.absolute.ToString();
            a.Set(0.5f, -2.5f);
            return first + " " + second + " " + up + " " + a.absolute;
        }

        static GameObject sizes;
        static TestQuadWidget plain, anchored, placed;

        public static void BuildSizes()
        {
            sizes = Root("Sizes");
            sizes.AddComponent<UIPanel>();
            plain = Quad(sizes, "A", 0, 0, 0, 100, 100);
            GameObject target = UITools.CreateChild(sizes);
            anchored = Quad(sizes, "A", 1, 0, 0, 100, 100);
            anchored.anchorUpdate = UIAnchorUpdate.AtStart;
            anchored.leftAnchor.Set(target.transform, 0f, -50f);
            anchored.rightAnchor.Set(target.transform, 0f, 50f);
            placed = Quad(sizes, "A", 2, 0, 0, 100, 100);
        }

        public static string CheckSizes()
        {
            plain.SetWidth(1);
            StringBuilder text = new StringBuilder();
            text.Append(plain.width).Append(' ');
            int before = anchored.width;
            anchored.SetWidth(103);
            text.Append(before).Append("->").Append(anchored.width).Append(' ');
            anchored.SetWidth(anchored.width + 1);
            text.Append(anchored.width).Append(' ');
            placed.PlaceRect(10.4f, 20.6f, 99.6f, 50f);
            text.Append(placed.width).Append('x').Append(placed.height).Append(' ').Append(V(placed.transform.localPosition));
            placed.SetPivot(UIPivot.BottomLeft);
            text.Append(' ').Append(V(placed.transform.localPosition)).Append(' ').Append(V(placed.GetWorldCorners()[0]));
            return text.ToString();
        }

        // Rebuilds and batches.

        static GameObject scene;
        static TestQuadWidget[] quads;

        public static void BuildRebuilds()
        {
            scene = Root("Rebuilds");
            scene.AddComponent<UIPanel>();
            quads = new[] { Quad(scene, "A", 1, -100, 0, 50, 50), Quad(scene, "B", 2, 0, 0, 50, 50), Quad(scene, "A", 3, 100, 0, 50, 50) };
        }

        public static string Builds()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < quads.Length; ++i)
                text.Append(quads[i].builds).Append(i + 1 < quads.Length ? "," : "");
            UIPanel panel = scene.GetComponent<UIPanel>();
            text.Append(" batches ").Append(panel.drawBatches.count);
            return text.ToString();
        }

        public static string ChangeMiddle()
        {
            quads[1].SetColor(new Color(1f, 0f, 0f, 1f));
            return "";
        }

        public static string MoveLast()
        {
            quads[2].transform.localPosition = new Vector3(120f, 0f, 0f);
            return "";
        }

        public static string BatchVertices()
        {
            UIPanel panel = scene.GetComponent<UIPanel>();
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < panel.drawBatches.count; ++i)
            {
                UIDrawBatch b = panel.drawBatches[i];
                Mesh mesh = b.BatchMesh;
                Vector3[] v = mesh.vertices;
                text.Append(b.RenderQueue).Append(':').Append(v.Length).Append(':').Append(V(v[0])).Append(' ');
            }
            return text.ToString().TrimEnd();
        }

        static UIPanel[] stack;

        public static void BuildStacked()
        {
            GameObject root = Root("Stacked");
            int[] counts = { 2, 0, 3 };
            stack = new UIPanel[3];
            for (int p = 0; p < 3; ++p)
            {
                GameObject child = UITools.CreateChild(root);
                stack[p] = child.AddComponent<UIPanel>();
                stack[p].depth = 10 + p;
                for (int b = 0; b < counts[p]; ++b)
                    Quad(child, b % 2 == 0 ? "A" : "B", b, b * 60, 0, 50, 50);
            }
        }

        public static string Stacked()
        {
            StringBuilder text = new StringBuilder();
            for (int p = 0; p < 3; ++p)
            {
                text.Append(stack[p].firstRenderQueue).Append('[');
                for (int i = 0; i < stack[p].drawBatches.count; ++i)
                    text.Append(i == 0 ? "" : ",").Append(stack[p].drawBatches[i].RenderQueue);
                text.Append("] ");
            }
            return text.ToString().TrimEnd();
        }

        // The batch's mesh and clip vectors.

        public static string Indices()
        {
            GameObject root = Root("Indices");
            UIPanel panel = root.AddComponent<UIPanel>();
            UIDrawBatch batch = UIDrawBatch.CreateForPanel(panel, SolidMaterial("A"), null, null);
            made.Add(batch.gameObject);
            batch.clipPanel = panel;
            FillQuads(batch, 1);
            batch.CommitGeometry();
            StringBuilder text = new StringBuilder();
            int[] indices = batch.Indices;
            for (int i = 0; i < indices.Length; ++i)
                text.Append(indices[i]).Append(i + 1 < indices.Length ? "," : "");
            text.Append(" triangles ").Append(batch.TriangleCount).Append(" lists ").Append(batch.positions.count);
            FillQuads(batch, 16249);
            batch.CommitGeometry();
            text.Append(" | ").Append(batch.BatchMesh.vertexCount).Append(' ').Append(batch.TriangleCount);
            FillQuads(batch, 16250);
            batch.CommitGeometry();
            text.Append(" | ").Append(batch.BatchMesh.vertexCount).Append(' ').Append(batch.TriangleCount);
            batch.positions.Append(Vector3.zero);
            batch.CommitGeometry();
            text.Append(" | ").Append(batch.positions.count);
            return text.ToString();
        }

        static void FillQuads(UIDrawBatch batch, int quads)
        {
            for (int i = 0; i < quads * 4; ++i)
            {
                batch.positions.Append(new Vector3(i, i, 0f));
                batch.texCoords.Append(Vector2.zero);
                batch.colours.Append(new Color32(255, 255, 255, 255));
            }
        }

        public static string ClipVectors()
        {
            GameObject root = Root("ClipVectors");
            UIPanel panel = root.AddComponent<UIPanel>();
            UIDrawBatch batch = UIDrawBatch.CreateForPanel(panel, SolidMaterial("A"), null, null);
            made.Add(batch.gameObject);
            FillQuads(batch, 1);
            batch.CommitGeometry();
            batch.ApplyClipRegion(0, new Vector4(100f, 50f, 200f, 100f), new Vector2(4f, 0f), 0f);
            batch.ApplyClipRegion(1, new Vector4(0f, 0f, 10f, 10f), Vector2.zero, 90f);
            batch.ApplyClipRegion(4, new Vector4(0f, 0f, 10f, 10f), Vector2.zero, 0f);
            Material m = batch.RenderMaterial;
            Vector4 args1 = m.GetVector(UIKitTexts.ClipArgsProperties[1]);
            return V(m.GetVector(UIKitTexts.ClipRangeProperties[0])) + " " + V(m.GetVector(UIKitTexts.ClipArgsProperties[0])) + " " +
                   F(args1.z) + " " + (Mathf.Abs(args1.w) < 1e-6f) + " " +
                   UIDrawBatch.PlainShaderName("Hidden/UIKit/Plain 2") + "|" + UIDrawBatch.PlainShaderName("UIKit/Plain 0") + "|" +
                   UIDrawBatch.PlainShaderName("UIKit/Old Plain (SoftClip)");
        }

        public static string SoftBorder()
        {
            GameObject root = Root("SoftBorder");
            UIPanel panel = root.AddComponent<UIPanel>();
            panel.clipping = UIClipping.SoftClip;
            Vector3 right = panel.GetContainOffset(new Vector2(100f, -10f), new Vector2(200f, 10f));
            Vector3 left = panel.GetContainOffset(new Vector2(-200f, -10f), new Vector2(-100f, 10f));
            panel.keepInsideSoftBorder = false;
            Vector3 loose = panel.GetContainOffset(new Vector2(100f, 50f), new Vector2(200f, 150f));
            return V(right) + " " + V(left) + " " + V(loose);
        }

        // The screen root and the density.

        public static string Roots()
        {
            GameObject go = Root("Root");
            UIScreenRoot root = go.AddComponent<UIScreenRoot>();
            StringBuilder text = new StringBuilder();
            text.Append(root.GetActiveHeight()).Append(' ').Append(F(root.GetPixelSizeAdjustment(2048))).Append(' ');
            text.Append(F(root.GetPixelSizeAdjustment(300))).Append(' ').Append(F(root.GetPixelSizeAdjustment(0))).Append(' ');
            text.Append(UIMath.ScaleForScreenDensity(768));
            root.scaling = UIRootScaling.FixedHeight;
            text.Append(' ').Append(F(root.GetPixelSizeAdjustment(1536)));
            return text.ToString();
        }

        static UIOrthoCameraSizer sizer;

        public static void BuildSizer()
        {
            GameObject go = Root("Sizer");
            go.AddComponent<Camera>();
            sizer = go.AddComponent<UIOrthoCameraSizer>();
        }

        public static string Sizer() { return F(sizer.GetComponent<Camera>().orthographicSize) + " " + sizer.GetComponent<Camera>().orthographic; }

        // Depths.

        static TestQuadWidget[] depths;

        public static void BuildDepths()
        {
            GameObject root = Root("Depths");
            root.AddComponent<UIPanel>();
            int[] values = { 5, 5, 9, -2 };
            depths = new TestQuadWidget[values.Length];
            for (int i = 0; i < values.Length; ++i)
                depths[i] = Quad(root, "A", values[i], 0, 0, 10, 10);
        }

        public static string CompactDepths()
        {
            UITools.CompactWidgetDepths();
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < depths.Length; ++i)
                text.Append(depths[i].depth).Append(i + 1 < depths.Length ? "," : "");
            text.Append(' ').Append(UITools.NextFreeDepth(depths[0].transform.parent.gameObject));
            return text.ToString();
        }

        // Hooks.

        public static string Hooks()
        {
            GameObject go = Root("Hooks");
            Handlers h = go.AddComponent<Handlers>();
            Handlers.log.Clear();
            UIEventHook.Add(h.hooks, new UIEventHook(h, "First"));
            UIEventHook.Add(h.hooks, new UIEventHook(h, "Throws"));
            UIEventHook.Add(h.hooks, new UIEventHook(h, "Hidden"));
            UIEventHook taking = new UIEventHook(h, "Takes");
            taking.GetArguments()[0].obj = h;
            taking.GetArguments()[0].memberName = "count";
            UIEventHook.Add(h.hooks, taking);
            UIEventHook.Add(h.hooks, new UIEventHook(h, "Last"), true);
            UIEventHook.Add(h.hooks, new UIEventHook(h, "First"));
            UIEventHook.Execute(h.hooks);
            UIEventHook.Execute(h.hooks);
            return string.Join(",", Handlers.log.ToArray()) + " left " + h.hooks.Count;
        }

        // Files and the clipboard.

        public static string Files()
        {
            StringBuilder text = new StringBuilder();
            text.Append(UITools.SaveFile("x", Encoding.UTF8.GetBytes("old"))).Append(' ');
            text.Append(UITools.SaveFile("../x", Encoding.UTF8.GetBytes("new"))).Append(' ');
            text.Append(UITools.SaveFile("/tmp/x", Encoding.UTF8.GetBytes("new"))).Append(' ');
            text.Append(UITools.SaveFile("a/x", Encoding.UTF8.GetBytes("new"))).Append(' ');
            text.Append(Encoding.UTF8.GetString(UITools.LoadFile("x"))).Append(' ');
            text.Append(UITools.LoadFile("../x") == null).Append(' ');
            text.Append(UITools.SaveFile("x", Encoding.UTF8.GetBytes("newer"))).Append(' ');
            text.Append(Encoding.UTF8.GetString(UITools.LoadFile("x"))).Append(' ');
            text.Append(UITools.SaveFile("x", null)).Append(' ').Append(UITools.LoadFile("x") == null);
            return text.ToString();
        }

        public static string Clipboard()
        {
            UITools.SetClipboardText("copied text");
            string first = GUIUtility.systemCopyBuffer;
            GUIUtility.systemCopyBuffer = "from the shell";
            return first + "|" + UITools.GetClipboardText();
        }

        // Alpha down the hierarchy.

        static TestQuadWidget faded;

        // Membership: the panel's passes follow the engine's enable, activation
        // and destruction messages; the batch's bounds are its quads' box.

        static UIPanel members;

        public static void BuildMembers()
        {
            scene = Root("Members");
            members = scene.AddComponent<UIPanel>();
            quads = new[] { Quad(scene, "A", 1, -100, 0, 20, 20), Quad(scene, "A", 2, 0, 30, 20, 20), Quad(scene, "A", 3, 100, -40, 20, 40),
                            Quad(scene, "A", 4, 50, 0, 20, 20) };
        }

        static string MemberState()
        {
            UIDrawBatch batch = members.drawBatches.count > 0 ? members.drawBatches[0] : null;
            Mesh mesh = batch != null ? batch.BatchMesh : null;
            string text = members.widgets.count + " listed, " + members.drawBatches.count + " batch(es), " +
                          (batch != null ? batch.TriangleCount * 2 : 0) + " vertices";
            if (mesh == null)
                return text;
            Bounds own = mesh.bounds;
            mesh.RecalculateBounds();
            Bounds engine = mesh.bounds;
            return text + ", bounds " + V(own.min) + "-" + V(own.max) + (own == engine ? " as the engine's" : " not the engine's " + V(engine.min) + "-" + V(engine.max));
        }

        public static string Members() { return MemberState(); }

        public static string DropMembers()
        {
            quads[0].enabled = false;
            quads[1].gameObject.SetActive(false);
            Object.DestroyImmediate(quads[2].gameObject);
            // A changed widget makes its batch stale, so the refill walks the list.
            quads[3].SetColor(new Color(0f, 1f, 0f, 1f));
            return "";
        }

        public static string RestoreMembers()
        {
            quads[0].enabled = true;
            quads[1].gameObject.SetActive(true);
            return "";
        }

        // An alpha written into the colour field without the setter still
        // reaches the vertices at the next pass: final alphas are per frame.
        public static string FadeWithoutSetter()
        {
            quads[3].color.a = 0.5f;
            return "";
        }

        public static string Colours()
        {
            UIDrawBatch batch = members.drawBatches[0];
            Color32[] colours = batch.BatchMesh.colors32;
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < batch.TriangleCount * 2; i += 4)
                text.Append(colours[i].a).Append(i + 4 < batch.TriangleCount * 2 ? "," : "");
            return text.Append(" builds ").Append(quads[3].builds).ToString();
        }

        public static void BuildAlpha()
        {
            GameObject root = Root("Alpha");
            UIPanel panel = root.AddComponent<UIPanel>();
            panel.alpha = 0.5f;
            faded = Quad(root, "A", 0, 0, 0, 10, 10);
            faded.color = new Color(1f, 1f, 1f, 0.5f);
        }

        public static string Alpha() { return F(faded.GetFinalAlpha(Time.frameCount)) + " " + F(UIPanel.panels.count); }
    }
}
