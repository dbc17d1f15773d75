// The trees level's script: it makes the level's tree object the terrain's one
// tree kind and hides it, adds a flower detail kind, plants two trees near the
// camera, two far off and one where the plateau will be, paints one detail
// cell, then raises the plateau (which lifts the tree standing there) and logs
// where every tree stands, as float bits.
using System;
using NorvaEngine;

public class TreesLevelDirector : MonoBehaviour
{
    public GameObject treeKind;
    public Texture2D flower;

    static readonly float[] Trees = { 54f, 16f, 74f, 20f, 46f, 110f, 30f, 112f, 78f, 70f };
    const int PlateauX = 136, PlateauZ = 120, PlateauWidth = 40, PlateauDepth = 40;
    const float PlateauHeight = 0.2f;

    static string Bits(float value) { return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString("x8"); }

    void Start()
    {
        Terrain terrain = GameObject.Find("Ground").GetComponent<Terrain>();
        TerrainData data = terrain.terrainData;
        terrain.treeBillboardDistance = 40f;
        terrain.treeCrossFadeLength = 0f;
        terrain.treeDistance = 500f;
        terrain.detailObjectDistance = 80f;

        TreePrototype kind = new TreePrototype();
        kind.prefab = treeKind;
        data.treePrototypes = new TreePrototype[] { kind };
        treeKind.SetActive(false);

        DetailPrototype flowers = new DetailPrototype();
        flowers.prototypeTexture = flower;
        flowers.renderMode = DetailRenderMode.GrassBillboard;
        flowers.minWidth = flowers.maxWidth = 2f;
        flowers.minHeight = flowers.maxHeight = 2f;
        flowers.healthyColor = flowers.dryColor = new Color(200f / 255f, 60f / 255f, 200f / 255f, 1f);
        data.detailPrototypes = new DetailPrototype[] { flowers };
        data.SetDetailResolution(128, 8);

        Vector3 size = data.size;
        for (int i = 0; i < Trees.Length; i += 2)
        {
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(Trees[i] / size.x, 0f, Trees[i + 1] / size.z);
            tree.widthScale = 4f;
            tree.heightScale = 16f;
            tree.color = Color.white;
            tree.lightmapColor = Color.white;
            tree.prototypeIndex = 0;
            terrain.AddTreeInstance(tree);
        }

        data.SetDetailLayer(64, 8, 0, new int[,] { { 1 } });

        float[,] plateau = new float[PlateauDepth, PlateauWidth];
        for (int z = 0; z < PlateauDepth; z++)
            for (int x = 0; x < PlateauWidth; x++)
                plateau[z, x] = PlateauHeight;
        data.SetHeights(PlateauX, PlateauZ, plateau);

        foreach (TreeInstance tree in data.treeInstances)
            Debug.Log("TreesLevel: tree " + Bits(tree.position.x * size.x) + " " + Bits(tree.position.y * size.y) + " "
                      + Bits(tree.position.z * size.z));
    }
}
