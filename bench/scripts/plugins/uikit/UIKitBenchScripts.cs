// The UI kit's benchmark scenes and their anchors: an idle frame pass over
// 5,000 unchanged widgets against a loop reading the same transform flag and
// fields, and refilling a 1,000-quad batch against a loop writing the same
// arrays through the same Mesh setters.
using NorvaEngine;
using UIKitTests;

public static class UIKitBenchScripts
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
}
