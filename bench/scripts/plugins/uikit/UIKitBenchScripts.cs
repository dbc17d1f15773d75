// The UI kit's benchmark scenes and their anchors: an idle frame pass over
// 5,000 unchanged widgets against a loop reading the same transform flag and
// fields, refilling a 1,000-quad batch against a loop writing the same
// arrays through the same Mesh setters, and filling a 10,000-character
// wrapped label against a loop that looks each character up, wraps at the
// same width and writes the same quads through the same setters.
using NorvaEngine;
using UIKitTests;

public static partial class UIKitBenchScripts
{
    public const int IdleWidgets = 5000;
    public const int RefillQuads = 1000;

    static UIPanel idlePanel;
    static UIPanel refillPanel;
    static TestQuadWidget[] idle;
    static Transform[] idleTransforms;
    static TestQuadWidget[] refill;
    static Mesh anchorMesh;
    static Vector3[] anchorPositions;
    static Vector2[] anchorTexCoords;
    static Color32[] anchorColours;
    public static int sink;

    public const int LabelCharacters = 10000;
    public const int LabelWidth = 1000;
    const int LabelSize = 16;
    static UIPanel textPanel;
    static UITextWidget bigLabel;
    static Font labelFont;
    static string labelText;
    static Mesh textMesh;
    static Vector3[] textPositions;
    static Vector2[] textTexCoords;
    static Color32[] textColours;

    static TestQuadWidget Quad(GameObject parent, Material material, int i)
    {
        TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
        q.material = material;
        q.depth = i;
        q.width = 4;
        q.height = 4;
        q.transform.localPosition = new Vector3(i % 100 * 5, i / 100 * 5, 0f);
        return q;
    }

    public static void Build()
    {
        Material material = UIKitCases.SolidMaterial("A");
        GameObject idleRoot = new GameObject("Idle");
        idlePanel = idleRoot.AddComponent<UIPanel>();
        idle = new TestQuadWidget[IdleWidgets];
        idleTransforms = new Transform[IdleWidgets];
        for (int i = 0; i < IdleWidgets; ++i)
        {
            idle[i] = Quad(idleRoot, material, i);
            idleTransforms[i] = idle[i].transform;
        }
        GameObject refillRoot = new GameObject("Refill");
        refillPanel = refillRoot.AddComponent<UIPanel>();
        refill = new TestQuadWidget[RefillQuads];
        for (int i = 0; i < RefillQuads; ++i)
            refill[i] = Quad(refillRoot, material, i);
        anchorMesh = new Mesh();
        anchorMesh.MarkDynamic();
        anchorPositions = new Vector3[RefillQuads * 4];
        anchorTexCoords = new Vector2[RefillQuads * 4];
        anchorColours = new Color32[RefillQuads * 4];
    }

    public static string Describe()
    {
        return idlePanel.drawBatches.count + " idle batch(es), " + refillPanel.drawBatches.count + " refill batch(es), " +
               refillPanel.drawBatches[0].BatchMesh.vertexCount + " vertices";
    }

    // The panels' global pass, as their late update runs it each frame.
    public static void IdlePass() { idlePanel.LateUpdate(); }

    // Anchor: for each widget the transform flag and the fields the pass reads
    // of an unchanged widget: its panel, its enabled-and-active mirror, its
    // moved and changed flags, the alpha inputs (its own, its parent's final
    // alpha, the visibility flags) and the alpha it last drew with.
    public static void ReadLoop()
    {
        int s = 0;
        for (int i = 0; i < idle.Length; ++i)
        {
            TestQuadWidget w = idle[i];
            if (!ReferenceEquals(w.panel, idlePanel) || !w.enabledAndActive)
                continue;
            if (idleTransforms[i].hasChanged || w.moved || w.changed)
                ++s;
            float alpha = w.alphaVisible && w.facingCamera ? w.color.a * w.parent.finalAlpha : 0f;
            if (alpha != w.lastAlpha)
                ++s;
        }
        sink = s;
    }

    public static void Refill()
    {
        UIDrawBatch batch = refillPanel.drawBatches[0];
        batch.geometryStale = true;
        refillPanel.RefillBatch(batch);
    }

    // Anchor: the same vertices copied into arrays and handed to the same setters.
    public static void WriteLoop()
    {
        int at = 0;
        for (int i = 0; i < refill.Length; ++i)
        {
            UIGeometryBuffer g = refill[i].geometry;
            Vector3[] p = g.panelPositions.items;
            Vector2[] t = g.texCoords.items;
            Color32[] c = g.colours.items;
            for (int v = 0; v < 4; ++v, ++at)
            {
                anchorPositions[at] = p[v];
                anchorTexCoords[at] = t[v];
                anchorColours[at] = c[v];
            }
        }
        anchorMesh.vertices = anchorPositions;
        anchorMesh.uv = anchorTexCoords;
        anchorMesh.colors32 = anchorColours;
        anchorMesh.normals = null;
        anchorMesh.tangents = null;
    }

    // Each benchmark runs with its own scene's panel alone switched on, so the
    // panels' global pass does only that scene's work whatever ran before.
    public static void Show(int scene)
    {
        if (scene == 3 && hitPanel == null)
            BuildHits();
        idlePanel.enabled = scene == 0;
        refillPanel.enabled = scene == 1;
        textPanel.enabled = scene == 2;
        if (hitPanel != null)
            hitPanel.enabled = scene == 3;
        if (scene == 4 && clickPanel == null)
            BuildClicks();
        if (clickPanel != null)
            clickPanel.enabled = scene == 4;
    }

    // The event camera's hit search: 200 widgets with box colliders stacked
    // under the centre of the camera's pixels, one unit a pixel, each at its
    // own depth.
    public const int HitWidgets = 200;
    static UIPanel hitPanel;
    static Camera hitCamera;
    static UICamera hitEvents;
    static Vector3 HitPoint;

    static void BuildHits()
    {
        GameObject cam = new GameObject("HitCamera");
        hitCamera = cam.AddComponent<Camera>();
        hitCamera.orthographic = true;
        hitCamera.orthographicSize = hitCamera.pixelHeight / 2f;
        HitPoint = new Vector3(hitCamera.pixelWidth / 2f, hitCamera.pixelHeight / 2f, 0f);
        hitCamera.nearClipPlane = 0.1f;
        hitCamera.farClipPlane = 100f;
        cam.transform.position = new Vector3(0f, 0f, -10f);
        hitEvents = cam.AddComponent<UICamera>();
        GameObject root = new GameObject("Hits");
        hitPanel = root.AddComponent<UIPanel>();
        Material material = UIKitCases.SolidMaterial("A");
        for (int i = 0; i < HitWidgets; ++i)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(root);
            q.material = material;
            q.depth = i;
            q.width = 40;
            q.height = 40;
            q.transform.localPosition = new Vector3(i % 10, i / 10, 0f);
            q.gameObject.AddComponent<BoxCollider>();
            UITools.FitWidgetCollider(q.gameObject);
        }
    }

    public static string DescribeHits()
    {
        bool hit = UICamera.CastScreenPoint(HitPoint);
        RaycastHit[] hits = Physics.RaycastAll(hitCamera.ScreenPointToRay(HitPoint), RayLength(), hitCamera.cullingMask & hitEvents.hitLayers);
        return "hit search " + (hit ? UICamera.lastHitObject.GetComponent<UIWidget>().depth.ToString() : "missed") + " over " +
               hits.Length + " ray hits";
    }

    static float RayLength() { return hitCamera.farClipPlane - hitCamera.nearClipPlane; }

    public static void HitSearch()
    {
        if (UICamera.CastScreenPoint(HitPoint))
            ++sink;
    }

    // The same ray from the same screen point through the same boxes, the
    // nearest hit picked by a plain loop.
    public static void RaycastLoop()
    {
        Ray ray = hitCamera.ScreenPointToRay(HitPoint);
        RaycastHit[] hits = Physics.RaycastAll(ray, RayLength(), hitCamera.cullingMask & hitEvents.hitLayers);
        float nearest = float.MaxValue;
        GameObject found = null;
        for (int i = 0; i < hits.Length; ++i)
        {
            if (hits[i].distance < nearest)
            {
                nearest = hits[i].distance;
                found = hits[i].collider.gameObject;
            }
        }
        if (found != null)
            ++sink;
    }

    // A text of words of 2 to 9 letters, with its glyphs in the font's texture,
    // the label alone in its panel.
    public static string BuildText(Font font)
    {
        labelFont = font;
        if (font.material == null)
            font.material = UIKitCases.TexturedMaterial("Label font", null);
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        string[] words = { "window", "pet", "garden", "ball", "of", "shop", "street", "bath", "race", "trade" };
        for (int i = 0; text.Length < LabelCharacters; ++i)
            text.Append(words[i * 7 % words.Length]).Append(' ');
        text.Length = LabelCharacters;
        labelText = text.ToString();
        font.RequestCharactersInTexture(labelText, LabelSize);
        GameObject root = new GameObject("Text");
        textPanel = root.AddComponent<UIPanel>();
        bigLabel = UITools.CreateChild<UITextWidget>(root);
        bigLabel.pivot = UIPivot.TopLeft;
        bigLabel.SetDimensions(LabelWidth, 4000);
        bigLabel.SetOverflow(UITextOverflow.ClampToBounds);
        bigLabel.SetDynamicFont(font);
        bigLabel.SetFontSize(LabelSize);
        bigLabel.SetText(labelText);
        int glyphs = 0;
        for (int i = 0; i < labelText.Length; ++i)
            glyphs += labelText[i] != ' ' ? 1 : 0;
        textMesh = new Mesh();
        textMesh.MarkDynamic();
        textPositions = new Vector3[glyphs * 4];
        textTexCoords = new Vector2[glyphs * 4];
        textColours = new Color32[glyphs * 4];
        return glyphs + " glyphs";
    }

    public static string DescribeText()
    {
        UIDrawBatch batch = textPanel.drawBatches.count > 0 ? textPanel.drawBatches[0] : null;
        int lines = bigLabel.processedText != null ? bigLabel.processedText.Split('\n').Length : 0;
        return "label " + labelText.Length + " characters in " + lines + " lines, " + (batch != null ? batch.TriangleCount * 2 : 0) +
               " vertices; anchor " + textPositions.Length + " vertices";
    }

    // The label changed: its next panel pass processes, fills and commits it.
    public static void MarkLabel() { bigLabel.MarkAsChanged(); }

    public static void FillLabel() { textPanel.LateUpdate(); }

    // Anchor: each character's glyph looked up, words wrapped at the label's
    // width (a word that would cross it moves down whole), the glyph quads
    // written with the layout's rounding and baseline shift, then the setters.
    public static void WriteTextLoop()
    {
        CharacterInfo info;
        labelFont.GetCharacterInfo(')', out info, LabelSize, FontStyle.Normal);
        float top = info.vert.y + info.vert.height;
        float shift = Mathf.Round(top + (LabelSize - top + info.vert.y) * 0.5f);
        Color32 colour = new Color32(255, 255, 255, 255);
        float x = 0f, y = 0f, wordX = 0f;
        int at = 0, wordStart = 0;
        bool lineHasWord = false;
        string text = labelText;
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            if (!labelFont.GetCharacterInfo(c, out info, LabelSize, FontStyle.Normal))
                continue;
            if (c == ' ')
            {
                x += info.width;
                wordStart = at;
                wordX = x;
                lineHasWord = true;
                continue;
            }
            if (x + info.width > LabelWidth && lineHasWord)
            {
                for (int v = wordStart; v < at; ++v)
                {
                    textPositions[v].x -= wordX;
                    textPositions[v].y -= LabelSize;
                }
                x -= wordX;
                y += LabelSize;
                lineHasWord = false;
            }
            Rect r = info.vert;
            float x0 = Mathf.Round(r.x) + x, x1 = Mathf.Round(r.x + r.width) + x;
            float low = r.y + r.height - shift;
            float y0 = Mathf.Round(low) - y, y1 = Mathf.Round(low - r.height) - y;
            Rect uv = info.uv;
            textPositions[at] = new Vector3(x0, y0, 0f);
            textPositions[at + 1] = new Vector3(x0, y1, 0f);
            textPositions[at + 2] = new Vector3(x1, y1, 0f);
            textPositions[at + 3] = new Vector3(x1, y0, 0f);
            textTexCoords[at] = new Vector2(uv.x, uv.y);
            textTexCoords[at + 1] = new Vector2(uv.x, uv.y + uv.height);
            textTexCoords[at + 2] = new Vector2(uv.x + uv.width, uv.y + uv.height);
            textTexCoords[at + 3] = new Vector2(uv.x + uv.width, uv.y);
            textColours[at] = colour;
            textColours[at + 1] = colour;
            textColours[at + 2] = colour;
            textColours[at + 3] = colour;
            at += 4;
            x += info.width;
        }
        textMesh.vertices = textPositions;
        textMesh.uv = textTexCoords;
        textMesh.colors32 = textColours;
        textMesh.normals = null;
        textMesh.tangents = null;
        sink = at;
    }
}
