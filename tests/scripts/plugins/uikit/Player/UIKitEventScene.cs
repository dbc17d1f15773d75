// The UI kit's event level for the player: a screen root whose event camera
// gets the run's scripted touches, over two quads with box colliders. Each
// quad logs the messages it receives; a click on "Tap" tweens its colour to
// green, and "Drag" follows the drag deltas.
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitEventScene : MonoBehaviour
    {
        void Start()
        {
            Shader shader = Shader.Find(UIKitTexts.DefaultShader);
            UIPanel panel = UITools.CreateScreenRoot(false, LayerMask.NameToLayer(UIKitTexts.FirstUILayer));
            Target(panel.gameObject, new Material(shader), "Tap", -150f, new Color(1f, 0f, 0f, 1f));
            Target(panel.gameObject, new Material(shader), "Drag", 150f, new Color(0f, 0f, 1f, 1f));
        }

        static void Target(GameObject parent, Material material, string name, float x, Color color)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.name = name;
            q.material = material;
            q.width = 100;
            q.height = 100;
            q.color = color;
            q.transform.localPosition = new Vector3(x, 0f, 0f);
            q.gameObject.AddComponent<BoxCollider>();
            UITools.FitWidgetCollider(q.gameObject);
            q.gameObject.AddComponent<UIKitEventSceneTarget>();
        }
    }
}
