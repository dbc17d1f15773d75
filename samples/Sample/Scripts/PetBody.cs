// Builds the pet's body when it wakes: one mesh of boxes (body, head, ears, four
// legs and a tail) with the fur material, standing on y = 0 and facing +z, 2.8
// long and 2.4 high in the pet's own units (the scene scales the pet down).
using System.Collections.Generic;
using NorvaEngine;

public class PetBody : MonoBehaviour
{
    const float kScale = 1.25f;

    public Material fur;

    readonly List<Vector3> vertices = new List<Vector3>();
    readonly List<Vector3> normals = new List<Vector3>();
    readonly List<Vector2> uv = new List<Vector2>();
    readonly List<int> triangles = new List<int>();

    void Awake()
    {
        AddBox(new Vector3(0f, 0.9f, 0f), new Vector3(0.8f, 0.6f, 1.4f));      // body
        AddBox(new Vector3(0f, 1.35f, 0.85f), new Vector3(0.6f, 0.55f, 0.55f)); // head
        AddBox(new Vector3(-0.2f, 1.75f, 0.85f), new Vector3(0.12f, 0.3f, 0.1f)); // ears
        AddBox(new Vector3(0.2f, 1.75f, 0.85f), new Vector3(0.12f, 0.3f, 0.1f));
        for (int leg = 0; leg < 4; ++leg)
            AddBox(new Vector3(leg % 2 == 0 ? -0.28f : 0.28f, 0.3f, leg < 2 ? 0.5f : -0.5f), new Vector3(0.2f, 0.6f, 0.2f));
        AddBox(new Vector3(0f, 1.1f, -0.85f), new Vector3(0.12f, 0.12f, 0.5f)); // tail

        Mesh mesh = new Mesh();
        mesh.vertices = vertices.ToArray();
        mesh.normals = normals.ToArray();
        mesh.uv = uv.ToArray();
        mesh.triangles = triangles.ToArray();
        mesh.RecalculateBounds();
        gameObject.AddComponent<MeshFilter>().sharedMesh = mesh;
        gameObject.AddComponent("MeshRenderer");
        GetComponent<Renderer>().sharedMaterial = fur;
    }

    // A box of the given centre and size: four corners and two triangles a face.
    void AddBox(Vector3 centre, Vector3 size)
    {
        Vector3[] axes = { Vector3.right, Vector3.up, Vector3.forward };
        for (int axis = 0; axis < 3; ++axis)
        {
            for (int sign = -1; sign <= 1; sign += 2)
            {
                Vector3 n = axes[axis] * sign;
                Vector3 u = axes[(axis + 1) % 3];
                Vector3 v = axes[(axis + 2) % 3];
                int first = vertices.Count;
                for (int corner = 0; corner < 4; ++corner)
                {
                    float cu = (corner & 1) != 0 ? 0.5f : -0.5f;
                    float cv = (corner & 2) != 0 ? 0.5f : -0.5f;
                    Vector3 p = n * 0.5f + u * cu + v * cv;
                    vertices.Add((centre + Vector3.Scale(p, size)) * kScale);
                    normals.Add(n);
                    uv.Add(new Vector2(cu + 0.5f, cv + 0.5f));
                }
                // Front faces wind clockwise seen from outside; u x v is the normal
                // on the positive faces, its opposite on the others.
                if (sign > 0)
                    triangles.AddRange(new int[] { first, first + 1, first + 3, first, first + 3, first + 2 });
                else
                    triangles.AddRange(new int[] { first, first + 3, first + 1, first, first + 2, first + 3 });
            }
        }
    }
}
