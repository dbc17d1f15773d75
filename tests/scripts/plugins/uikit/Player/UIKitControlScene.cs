// The UI kit's control level for the player: a window on a screen root with
// a push button, a slider (track, fill and thumb) and a group of two switches
// whose choice is kept in the preferences. Every announced change is logged.
using System.Globalization;
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitControlScene : MonoBehaviour
    {
        Texture2D white;

        static void Note(string text) { Debug.Log("UIKitControlScene: " + text); }

        UITextureWidget Box(GameObject parent, string name, float x, float y, int w, int h, Color color, int depth, bool collider)
        {
            UITextureWidget b = UITools.CreateChild<UITextureWidget>(parent);
            b.name = name;
            b.SetMainTexture(white);
            b.width = w;
            b.height = h;
            b.depth = depth;
            b.color = color;
            b.transform.localPosition = new Vector3(x, y, 0f);
            if (collider)
            {
                b.gameObject.AddComponent<BoxCollider>();
                UITools.FitWidgetCollider(b.gameObject);
            }
            return b;
        }

        void Start()
        {
            white = UIKitImageCases.MakeTexture(4, 4, Color.white);
            UIPanel panel = UITools.CreateScreenRoot(false, LayerMask.NameToLayer(UIKitTexts.FirstUILayer));
            GameObject window = UITools.CreateChild(panel.gameObject);
            window.name = "Window";

            UIPushButton button = Box(window, "Button", -200f, 150f, 120, 50, new Color(1f, 0f, 0f, 1f), 1, true).gameObject.AddComponent<UIPushButton>();
            UIEventHook.Add(button.onClick, () => Note("click " + UIPushButton.current.name));

            GameObject sliderObject = UITools.CreateChild(window);
            sliderObject.name = "Slider";
            UIValueSlider slider = sliderObject.AddComponent<UIValueSlider>();
            slider.background = Box(sliderObject, "Track", 0f, 0f, 200, 20, new Color(0.25f, 0.25f, 0.25f, 1f), 1, true);
            slider.foreground = Box(sliderObject, "Fill", 0f, 0f, 200, 20, new Color(0f, 0f, 1f, 1f), 2, false);
            slider.thumb = Box(sliderObject, "Thumb", 0f, 0f, 20, 40, Color.white, 3, true).transform;
            slider.rawValue = 0.25f;
            UIEventHook.Add(slider.onChange, () => Note("slider " + UIValueBar.current.GetValue().ToString("0.##", CultureInfo.InvariantCulture)));
            slider.onDragEnd = () => Note("slider released");

            GameObject choices = UITools.CreateChild(window);
            choices.name = "Choices";
            choices.transform.localPosition = new Vector3(0f, -120f, 0f);
            Switch(choices, "First", -80f, true);
            Switch(choices, "Second", 80f, false);
        }

        void Switch(GameObject parent, string name, float x, bool startsOn)
        {
            UITextureWidget box = Box(parent, name, x, 0f, 40, 40, new Color(0.25f, 0.25f, 0.25f, 1f), 1, true);
            UISwitch s = box.gameObject.AddComponent<UISwitch>();
            s.group = 1;
            s.startsOn = startsOn;
            s.checkMark = Box(box.gameObject, name + "Check", 0f, 0f, 24, 24, new Color(0f, 1f, 0f, 1f), 2, false);
            UIEventHook.Add(s.onChange, () => Note(UISwitch.current.name + " " + UISwitch.current.GetValue()));
            box.gameObject.AddComponent<UIPersistentChoice>();
        }
    }
}
