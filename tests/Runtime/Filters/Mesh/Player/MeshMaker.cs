// Builds the level's objects when it starts, all at depth 6 before the camera:
// a quad of half size 0.4 whose vertices are written again every frame, its
// centre moving from x = -3.2 by 0.1 a frame until it rests at x = -2; a unit
// cube at (0, 1.5, 6); and a bar two units long and 0.2 high from (0.5, -1.8,
// 6) along +x, skinned to two bones, the second (at the bar's middle) turned
// a quarter turn about z so that the bar's outer half points up.
using NorvaEngine;

public class MeshMaker : MonoBehaviour
{
    public Material red;
    public Material green;
    public Material blue;
    Mesh quad;
    int refills;

    void Start()
    {
        GameObject quadObject = new GameObject("Quad");
        quad = new Mesh();
        quadObject.AddComponent<MeshFilter>().sharedMesh = quad;
        quadObject.AddComponent("MeshRenderer");
        quadObject.GetComponent<Renderer>().sharedMaterial = red;

        GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        cube.transform.position = new Vector3(0f, 1.5f, 6f);
        cube.GetComponent<Renderer>().sharedMaterial = green;

        BuildArm();
    }

    void Update()
    {
        float x = Mathf.Min(-2f, -3.2f + 0.1f * refills);
        quad.vertices = new Vector3[] { new Vector3(x - 0.4f, -0.4f, 6f), new Vector3(x + 0.4f, -0.4f, 6f),
                                        new Vector3(x + 0.4f, 0.4f, 6f), new Vector3(x - 0.4f, 0.4f, 6f) };
        if (refills == 0)
            quad.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        quad.RecalculateBounds();
        ++refills;
    }

    void BuildArm()
    {
        GameObject arm = new GameObject("Arm");
        arm.transform.position = new Vector3(0.5f, -1.8f, 6f);
        Transform upper = new GameObject("Upper").transform;
        upper.parent = arm.transform;
        upper.localPosition = Vector3.zero;
        Transform lower = new GameObject("Lower").transform;
        lower.parent = upper;
        lower.localPosition = new Vector3(1f, 0f, 0f);

        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0f, -0.1f, 0f), new Vector3(0f, 0.1f, 0f), new Vector3(1f, -0.1f, 0f),
                                        new Vector3(1f, 0.1f, 0f), new Vector3(2f, -0.1f, 0f), new Vector3(2f, 0.1f, 0f) };
        mesh.triangles = new int[] { 0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3 };
        BoneWeight[] weights = new BoneWeight[6];
        for (int i = 0; i < 6; ++i)
        {
            // The inner pair follows the upper bone, the middle pair both, the outer pair the lower.
            weights[i].boneIndex0 = i < 4 ? 0 : 1;
            weights[i].weight0 = i < 2 || i >= 4 ? 1f : 0.5f;
            weights[i].boneIndex1 = 1;
            weights[i].weight1 = i >= 2 && i < 4 ? 0.5f : 0f;
        }
        mesh.boneWeights = weights;
        Matrix4x4 armToWorld = arm.transform.localToWorldMatrix;
        mesh.bindposes = new Matrix4x4[] { upper.worldToLocalMatrix * armToWorld, lower.worldToLocalMatrix * armToWorld };
        mesh.RecalculateBounds();

        SkinnedMeshRenderer skin = arm.AddComponent<SkinnedMeshRenderer>();
        skin.bones = new Transform[] { upper, lower };
        skin.sharedMesh = mesh;
        skin.sharedMaterial = blue;
        skin.updateWhenOffscreen = true;
        lower.localRotation = Quaternion.AngleAxis(90f, Vector3.forward);
    }
}
