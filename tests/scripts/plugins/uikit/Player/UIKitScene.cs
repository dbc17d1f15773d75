// The UI kit's level for the player: a screen root whose plain panel holds
// quads of materials A, B, A (the last half transparent over the others) and a
// soft-clipping child panel holding one quad larger than its region.
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitScene : MonoBehaviour
    {
        UIPanel plain;
        UIPanel clipped;
        int frames;

        static TestQuadWidget Quad(GameObject parent, Material material, int depth, Vector3 at, int w, int h, Color color)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.material = material;
            q.depth = depth;
            q.width = w;
            q.height = h;
            q.color = color;
            q.transform.localPosition = at;
            return q;
        }

        void Start()
        {
            Shader shader = Shader.Find(UIKitTexts.DefaultShader);
            Material a = new Material(shader);
            a.name = "A";
            Material b = new Material(shader);
            b.name = "B";
            plain = UITools.CreateScreenRoot(false, LayerMask.NameToLayer(UIKitTexts.FirstUILayer));
            Quad(plain.gameObject, a, 1, new Vector3(-200f, 100f, 0f), 80, 60, new Color(1f, 0f, 0f, 1f));
            Quad(plain.gameObject, b, 2, new Vector3(-140f, 100f, 0f), 80, 60, new Color(0f, 1f, 0f, 1f));
            Quad(plain.gameObject, a, 3, new Vector3(-110f, 120f, 0f), 80, 60, new Color(0f, 0f, 1f, 0.5f));
            GameObject child = UITools.CreateChild(plain.gameObject);
            child.name = "Clipped";
            child.transform.localPosition = new Vector3(100f, -50f, 0f);
            clipped = child.AddComponent<UIPanel>();
            clipped.depth = 1;
            clipped.clipping = UIClipping.SoftClip;
            clipped.clipRegion = new Vector4(0f, 0f, 200f, 100f);
            clipped.softBorder = new Vector2(20f, 10f);
            Quad(child, a, 0, Vector3.zero, 300, 200, new Color(1f, 1f, 1f, 1f));
        }

        void LateUpdate()
        {
            if (++frames != 3)
                return;
            Debug.Log("UIKitScene: plain panel " + plain.drawBatches.count + " batches at " + plain.firstRenderQueue +
                      ", clipped panel " + clipped.drawBatches.count + " at " + clipped.firstRenderQueue);
        }
    }
}
