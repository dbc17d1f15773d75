// One draw batch of a panel: the vertex lists the panel fills from a run of
// widgets sharing material, texture and shader, turned into one engine mesh
// drawn with a material copy that carries the batch's clipping. Spent batches
// go back to a class-wide pool.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UIDrawBatch : MonoBehaviour
{
    [System.NonSerialized] public UIPanel ownerPanel;
    [System.NonSerialized] public UIPanel clipPanel;
    [System.NonSerialized] public GrowList<Vector3> positions = new GrowList<Vector3>();
    [System.NonSerialized] public GrowList<Vector3> normals = new GrowList<Vector3>();
    [System.NonSerialized] public GrowList<Vector4> tangents = new GrowList<Vector4>();
    [System.NonSerialized] public GrowList<Vector2> texCoords = new GrowList<Vector2>();
    [System.NonSerialized] public GrowList<Color32> colours = new GrowList<Color32>();
    [System.NonSerialized] public int firstDepth = int.MaxValue;
    [System.NonSerialized] public int lastDepth = int.MinValue;
    [System.NonSerialized] public bool alwaysVisible;
    [System.NonSerialized] public bool geometryStale;

    Material sourceMaterial;
    Texture texture;
    Shader shader;
    Transform transformCache;
    Mesh mesh;
    MeshFilter meshFilter;
    MeshRenderer meshRenderer;
    Material renderMaterial;
    int[] indices;
    int clipLayers;
    bool materialStale = true;
    bool usesLegacyClipShader;
    int queue = 3000;
    int triangleCount;
    // The box of the vertices the panel appended through AppendGeometry since
    // the last commit, and how many vertices it covers.
    Vector3 fillMin = new Vector3(float.PositiveInfinity, float.PositiveInfinity, float.PositiveInfinity);
    Vector3 fillMax = new Vector3(float.NegativeInfinity, float.NegativeInfinity, float.NegativeInfinity);
    int boxedVertices;

    static readonly GrowList<UIDrawBatch> activeBatches = new GrowList<UIDrawBatch>();
    static readonly GrowList<UIDrawBatch> pooledBatches = new GrowList<UIDrawBatch>();
    static readonly List<int[]> indexBufferCache = new List<int[]>(10);
    static readonly int[] clipRegionPropertyIds = new int[4];
    static readonly int[] clipParamsPropertyIds = new int[4];
    static readonly Material[] noMaterials = new Material[0];
    const int kClipSoft = 3;

    static UIDrawBatch()
    {
        for (int i = 0; i < 4; ++i)
        {
            clipRegionPropertyIds[i] = Shader.PropertyToID(UIKitTexts.ClipRangeProperties[i]);
            clipParamsPropertyIds[i] = Shader.PropertyToID(UIKitTexts.ClipArgsProperties[i]);
        }
    }

    // The pool.

    public static UIDrawBatch CreateForPanel(UIPanel panel, Material material, Texture texture, Shader shader)
    {
        return CreateForPanelNamed(null, panel, material, texture, shader);
    }

    public static UIDrawBatch CreateForPanelNamed(string name, UIPanel panel, Material material, Texture texture, Shader shader)
    {
        UIDrawBatch batch = Acquire(name);
        batch.gameObject.layer = panel.cachedGameObject.layer;
        batch.SourceMaterial = material;
        batch.Texture = texture;
        batch.Shader = shader;
        batch.RenderQueue = panel.firstRenderQueue;
        batch.SortingOrder = panel.sortingOrder;
        batch.ownerPanel = panel;
        return batch;
    }

    public static UIDrawBatch Acquire(string name)
    {
        if (pooledBatches.count > 0)
        {
            UIDrawBatch pooled = pooledBatches.PopLast();
            activeBatches.Append(pooled);
            if (name != null)
                pooled.name = name;
            UITools.SetActive(pooled.gameObject, true);
            return pooled;
        }
        GameObject made = new GameObject(name);
        Application.DontDestroyOnLoad(made);
        UIDrawBatch batch = made.AddComponent<UIDrawBatch>();
        activeBatches.Append(batch);
        return batch;
    }

    public static void Recycle(UIDrawBatch batch)
    {
        if (!batch)
            return;
        if (Application.isPlaying)
        {
            if (activeBatches.RemoveValue(batch))
            {
                UITools.SetActive(batch.gameObject, false);
                pooledBatches.Append(batch);
            }
        }
        else
        {
            activeBatches.RemoveValue(batch);
            UITools.DestroyObjectNow(batch.gameObject);
        }
    }

    public static void RetireActive()
    {
        bool playing = Application.isPlaying;
        for (int i = activeBatches.count; i > 0;)
        {
            UIDrawBatch batch = activeBatches[--i];
            if (!batch)
                continue;
            if (playing)
                UITools.SetActive(batch.gameObject, false);
            else
                UITools.DestroyObjectNow(batch.gameObject);
        }
        activeBatches.count = 0;
    }

    public static void DestroyPooled()
    {
        for (int i = pooledBatches.count; i > 0;)
        {
            UIDrawBatch batch = pooledBatches[--i];
            if (batch)
                UITools.DestroyObjectNow(batch.gameObject);
        }
        pooledBatches.Empty();
    }

    public static void RetireEverything()
    {
        RetireActive();
        DestroyPooled();
    }

    public static int CountOwnedBy(UIPanel panel)
    {
        int owned = 0;
        for (int i = 0; i < activeBatches.count; ++i)
            if (activeBatches[i].ownerPanel == panel)
                ++owned;
        return owned;
    }

    public static GrowList<UIDrawBatch> ActiveBatches() { return activeBatches; }

    public static GrowList<UIDrawBatch> PooledBatches() { return pooledBatches; }

    public static int[] GetQuadIndices(int vertexCount, int indexCount)
    {
        int cached = indexBufferCache.Count;
        for (int i = 0; i < cached; ++i)
        {
            int[] candidate = indexBufferCache[i];
            if (candidate != null && candidate.Length == indexCount)
                return candidate;
        }
        int[] made = new int[indexCount];
        int at = 0;
        for (int v = 0; v < vertexCount && at + 6 <= indexCount; v += 4)
        {
            made[at++] = v;
            made[at++] = v + 1;
            made[at++] = v + 2;
            made[at++] = v + 2;
            made[at++] = v + 3;
            made[at++] = v;
        }
        if (indexBufferCache.Count > 10)
            indexBufferCache.RemoveAt(0);
        indexBufferCache.Add(made);
        return made;
    }

    // Properties.

    public int RenderQueue
    {
        get { return queue; }
        set
        {
            if (queue == value)
                return;
            queue = value;
            if (renderMaterial != null)
                renderMaterial.renderQueue = value;
        }
    }

    public int EffectiveRenderQueue { get { return renderMaterial != null ? renderMaterial.renderQueue : queue; } }

    public int SortingOrder
    {
        get { return meshRenderer != null ? meshRenderer.sortingOrder : 0; }
        set
        {
            if (meshRenderer != null && meshRenderer.sortingOrder != value)
                meshRenderer.sortingOrder = value;
        }
    }

    public Transform CachedTransform
    {
        get
        {
            if (transformCache == null)
                transformCache = transform;
            return transformCache;
        }
    }

    public Material SourceMaterial
    {
        get { return sourceMaterial; }
        set
        {
            if (sourceMaterial != value)
            {
                sourceMaterial = value;
                materialStale = true;
            }
        }
    }

    public Material RenderMaterial { get { return renderMaterial; } }

    public Texture Texture
    {
        get { return texture; }
        set
        {
            texture = value;
            if (renderMaterial != null)
                renderMaterial.mainTexture = value;
        }
    }

    public Shader Shader
    {
        get { return shader; }
        set
        {
            if (shader != value)
            {
                shader = value;
                materialStale = true;
            }
        }
    }

    public int TriangleCount { get { return mesh != null ? triangleCount : 0; } }

    public bool IsClipped { get { return clipLayers != 0; } }

    public bool UsesLegacyClipShader { get { return usesLegacyClipShader; } }

    public int[] Indices { get { return indices; } }

    public Mesh BatchMesh { get { return mesh; } }

    // The mesh.

    // A run of appends into the three lists, with their arrays, write position
    // and box held in one value: the panel's refill walk copies small buffers
    // through it in place (a call per widget costs a tenth of the refill) and
    // hands the others to AppendGeometry between EndFill and BeginFill.
    public struct FillCursor
    {
        public Vector3[] positions;
        public Vector2[] texCoords;
        public Color32[] colours;
        public int at;
        public int start;
        public int capacity;
        public Vector3 min;
        public Vector3 max;
    }

    public FillCursor BeginFill()
    {
        FillCursor fill;
        fill.positions = positions.items;
        fill.texCoords = texCoords.items;
        fill.colours = colours.items;
        fill.at = positions.count;
        fill.start = fill.at;
        bool aligned = positions.count == texCoords.count && positions.count == colours.count && fill.positions != null &&
                       fill.texCoords != null && fill.colours != null;
        fill.capacity = aligned ? Math.Min(fill.positions.Length, Math.Min(fill.texCoords.Length, fill.colours.Length)) : 0;
        fill.min = fillMin;
        fill.max = fillMax;
        return fill;
    }

    public void EndFill(ref FillCursor fill)
    {
        int added = fill.at - fill.start;
        positions.count += added;
        texCoords.count += added;
        colours.count += added;
        boxedVertices += added;
        fillMin = fill.min;
        fillMax = fill.max;
        fill.start = fill.at;
    }

    // A widget's vertices into the lists (UIGeometryBuffer.AppendTo), its box
    // into the box of the fill.
    public void AppendGeometry(UIGeometryBuffer g, bool withNormals)
    {
        int before = positions.count;
        if (withNormals)
            g.AppendTo(positions, texCoords, colours, normals, tangents);
        else
            g.AppendTo(positions, texCoords, colours, null, null);
        if (positions.count == before)
            return;
        boxedVertices += positions.count - before;
        fillMin = Vector3.Min(fillMin, g.panelMin);
        fillMax = Vector3.Max(fillMax, g.panelMax);
    }

    public void CommitGeometry()
    {
        int n = positions.count;
        if (n > 0 && n == texCoords.count && n == colours.count && n % 4 == 0)
        {
            if (meshFilter == null)
                meshFilter = gameObject.GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = gameObject.AddComponent<MeshFilter>();
            if (n < 65000)
                Upload(n);
            else
            {
                triangleCount = 0;
                Mesh held = meshFilter.sharedMesh;
                if (held != null)
                    held.Clear();
                Debug.LogError(UIKitTexts.BatchTooLarge + n);
            }
            if (meshRenderer == null)
                meshRenderer = gameObject.GetComponent<MeshRenderer>();
            if (meshRenderer == null)
                meshRenderer = gameObject.AddComponent<MeshRenderer>();
            RefreshMaterial();
        }
        else
        {
            if (meshFilter != null && meshFilter.sharedMesh != null)
                meshFilter.sharedMesh.Clear();
            Debug.LogError(UIKitTexts.InvalidBatchFill + n);
        }
        positions.count = 0;
        texCoords.count = 0;
        colours.count = 0;
        normals.count = 0;
        tangents.count = 0;
        fillMin = new Vector3(float.PositiveInfinity, float.PositiveInfinity, float.PositiveInfinity);
        fillMax = new Vector3(float.NegativeInfinity, float.NegativeInfinity, float.NegativeInfinity);
        boxedVertices = 0;
    }

    void Upload(int n)
    {
        int indexCount = (n >> 1) * 3;
        bool newIndices = indices == null || indices.Length != indexCount;
        if (mesh == null)
        {
            mesh = new Mesh();
            mesh.hideFlags = HideFlags.DontSave;
            mesh.name = sourceMaterial != null ? sourceMaterial.name : UIKitTexts.DefaultMeshName;
            mesh.MarkDynamic();
            newIndices = true;
        }
        int capacity = positions.items.Length;
        bool trim = texCoords.items.Length != capacity || colours.items.Length != capacity ||
                    (normals.items != null && normals.items.Length != capacity) ||
                    (tangents.items != null && tangents.items.Length != capacity);
        if (!trim && clipPanel != null && clipPanel.renderQueueMode != UIRenderQueueMode.Stacked)
            trim = mesh == null || mesh.vertexCount != capacity;
        if (!trim)
            trim = 2 * n < capacity;
        triangleCount = n >> 1;
        if (trim || capacity > 65000)
        {
            if (trim || mesh.vertexCount != n)
            {
                mesh.Clear();
                newIndices = true;
            }
            mesh.vertices = positions.ToExactArray();
            mesh.uv = texCoords.ToExactArray();
            mesh.colors32 = colours.ToExactArray();
            mesh.normals = normals.ToExactArray();
            mesh.tangents = tangents.ToExactArray();
        }
        else
        {
            if (mesh.vertexCount != capacity)
            {
                mesh.Clear();
                newIndices = true;
            }
            mesh.vertices = positions.items;
            mesh.uv = texCoords.items;
            mesh.colors32 = colours.items;
            mesh.normals = normals.items;
            mesh.tangents = tangents.items;
        }
        if (newIndices)
        {
            indices = GetQuadIndices(n, indexCount);
            mesh.triangles = indices;
        }
        if (trim || !alwaysVisible)
        {
            // Vertices that all came through AppendGeometry have their box
            // already: the bounds of what is drawn, without the engine walking
            // every vertex and index of the mesh (the spare tail included).
            if (boxedVertices == n)
                mesh.bounds = new Bounds((fillMin + fillMax) * 0.5f, fillMax - fillMin);
            else
                mesh.RecalculateBounds();
        }
        meshFilter.mesh = mesh;
    }

    // The material copy and its clipping.

    public void RefreshMaterial()
    {
        int clipCount = clipPanel != null ? clipPanel.GetClipCount() : 0;
        if (!materialStale && renderMaterial != null && clipLayers == clipCount)
        {
            if (meshRenderer != null && meshRenderer.sharedMaterial != renderMaterial)
                meshRenderer.sharedMaterials = new Material[] { renderMaterial };
            return;
        }
        RebuildDynamicMaterial();
        materialStale = false;
    }

    public Material RebuildDynamicMaterial()
    {
        UITools.DestroyObjectNow(renderMaterial);
        MakeDynamicMaterial();
        renderMaterial.renderQueue = queue;
        if (texture != null)
            renderMaterial.mainTexture = texture;
        if (meshRenderer != null)
            meshRenderer.sharedMaterials = new Material[] { renderMaterial };
        return renderMaterial;
    }

    // The shader's name without clip-count suffix, clip prefix or legacy suffix.
    public static string PlainShaderName(string name)
    {
        name = name.Replace(UIKitTexts.OldShaderFragment, UIKitTexts.NewShaderFragment);
        int length = name.Length;
        if (length > 2 && name[length - 2] == ' ' && name[length - 1] >= '1' && name[length - 1] <= '9')
            name = name.Substring(0, length - 2);
        if (name.StartsWith(UIKitTexts.ClipShaderPrefix, System.StringComparison.Ordinal))
            name = name.Substring(UIKitTexts.ClipShaderPrefix.Length);
        return name.Replace(UIKitTexts.LegacyClipSuffix, "");
    }

    public void MakeDynamicMaterial()
    {
        usesLegacyClipShader = false;
        clipLayers = clipPanel != null ? clipPanel.GetClipCount() : 0;
        string baseName;
        if (shader != null)
            baseName = shader.name;
        else if (sourceMaterial != null)
            baseName = sourceMaterial.shader.name;
        else
            baseName = UIKitTexts.DefaultShader;
        string plain = PlainShaderName(baseName);
        Shader found;
        if (clipLayers != 0)
        {
            string count = clipLayers.ToString(System.Globalization.CultureInfo.InvariantCulture);
            found = Shader.Find(UIKitTexts.ClipShaderPrefix + plain + UIKitTexts.ClipShaderSeparator + count);
            if (found == null)
                found = Shader.Find(plain + UIKitTexts.ClipShaderSeparator + count);
            if (found == null && clipLayers == 1)
            {
                usesLegacyClipShader = true;
                found = Shader.Find(plain + UIKitTexts.LegacyClipSuffix);
            }
        }
        else
            found = Shader.Find(plain);
        Shader = found;
        if (sourceMaterial != null)
        {
            renderMaterial = new Material(sourceMaterial);
            renderMaterial.hideFlags = HideFlags.DontSave | HideFlags.NotEditable;
            renderMaterial.CopyPropertiesFromMaterial(sourceMaterial);
            string[] keywords = sourceMaterial.shaderKeywords;
            for (int i = 0; i < keywords.Length; ++i)
                renderMaterial.EnableKeyword(keywords[i]);
            if (found != null)
                renderMaterial.shader = found;
            else if (clipLayers != 0)
                Debug.LogError(plain + UIKitTexts.MissingClipShaderBefore + clipLayers + UIKitTexts.MissingClipShaderAfter);
        }
        else
        {
            // Without a source material and without a shader there is nothing
            // sound to draw with: the engine's error shader shows the fault.
            renderMaterial = new Material(found != null ? found : Shader.Find(UIKitTexts.DefaultShader));
            renderMaterial.hideFlags = HideFlags.DontSave | HideFlags.NotEditable;
        }
    }

    public void BeforeRender()
    {
        RefreshMaterial();
        if (renderMaterial == null || clipLayers == 0)
            return;
        if (usesLegacyClipShader)
        {
            Vector4 r = clipPanel.drawClipRange;
            Vector2 soft = clipPanel.softBorder;
            renderMaterial.mainTextureOffset = new Vector2(-r.x / r.z, -r.y / r.w);
            renderMaterial.mainTextureScale = new Vector2(1f / r.z, 1f / r.w);
            Vector2 sharpness = new Vector2(1000f, 1000f);
            if (soft.x > 0f)
                sharpness.x = r.z / soft.x;
            if (soft.y > 0f)
                sharpness.y = r.w / soft.y;
            renderMaterial.SetVector(UIKitTexts.LegacyClipSharpness, new Vector4(sharpness.x, sharpness.y, 0f, 0f));
            return;
        }
        int level = 0;
        for (UIPanel p = clipPanel; p != null; p = p.parentPanel)
        {
            if ((int)p.clipping != kClipSoft)
                continue;
            Vector4 region = p.drawClipRange;
            float angle = 0f;
            if (p != clipPanel)
            {
                Vector3 point = p.cachedTransform.InverseTransformPoint(clipPanel.cachedTransform.position);
                region.x -= point.x;
                region.y -= point.y;
                Vector3 a = p.cachedTransform.rotation.eulerAngles;
                Vector3 b = clipPanel.cachedTransform.rotation.eulerAngles;
                Vector3 e = new Vector3(UIMath.AngleTo180(a.x - b.x), UIMath.AngleTo180(a.y - b.y), UIMath.AngleTo180(a.z - b.z));
                if (Mathf.Abs(e.x) > 0.001f || Mathf.Abs(e.y) > 0.001f)
                    Debug.LogWarning(UIKitTexts.RotatedClipPanel, clipPanel);
                angle = e.z;
            }
            ApplyClipRegion(level++, region, p.softBorder, angle);
        }
    }

    public void ApplyClipRegion(int level, Vector4 region, Vector2 softness, float angle)
    {
        float a = angle * -0.0174532924f;
        Vector2 sharpness = new Vector2(1000f, 1000f);
        if (softness.x > 0f)
            sharpness.x = region.z / softness.x;
        if (softness.y > 0f)
            sharpness.y = region.w / softness.y;
        if (level >= clipRegionPropertyIds.Length)
            return;
        renderMaterial.SetColor(clipRegionPropertyIds[level],
                                new Color(-region.x / region.z, -region.y / region.w, 1f / region.z, 1f / region.w));
        renderMaterial.SetColor(clipParamsPropertyIds[level], new Color(sharpness.x, sharpness.y, Mathf.Sin(a), Mathf.Cos(a)));
    }

    // Engine messages.

    void OnWillRenderObject() { BeforeRender(); }

    void OnEnable() { materialStale = true; }

    void OnDisable()
    {
        firstDepth = int.MaxValue;
        lastDepth = int.MinValue;
        clipPanel = null;
        ownerPanel = null;
        sourceMaterial = null;
        texture = null;
        UITools.DestroyObjectNow(renderMaterial);
        renderMaterial = null;
        if (meshRenderer != null)
            meshRenderer.sharedMaterials = noMaterials;
    }

    void OnDestroy() { UITools.DestroyObjectNow(mesh); }
}
