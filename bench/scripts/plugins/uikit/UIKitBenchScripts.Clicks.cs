// The click benchmark's scene: a push button carrying the state tint, a
// feedback scale, a sound trigger and a tween trigger, and beside it an object
// of as many script components that only receive the same messages. A click
// is the event camera's press, release, click and select.
using NorvaEngine;
using UIKitTests;

public static partial class UIKitBenchScripts
{
    static GameObject button;
    static UIPanel clickPanel;
    static GameObject plain;
    static int clicks;
    static readonly UICamera.MouseOrTouch pointer = new UICamera.MouseOrTouch();

    static GameObject Carrier(GameObject parent, string name)
    {
        TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
        q.name = name;
        q.width = 40;
        q.height = 40;
        q.gameObject.AddComponent<BoxCollider>();
        return q.gameObject;
    }

    public static string DescribeClicks()
    {
        return button.GetComponents<MonoBehaviour>().Length + " scripts on the button, " + plain.GetComponents<MonoBehaviour>().Length +
               " on the plain object";
    }

    static void BuildClicks()
    {
        GameObject root = new GameObject("Clicks");
        clickPanel = root.AddComponent<UIPanel>();
        button = Carrier(root, "Button");
        UIPushButton b = button.AddComponent<UIPushButton>();
        UIEventHook.Add(b.onClick, () => ++clicks);
        button.AddComponent<UIFeedbackScale>();
        button.AddComponent<UISoundTrigger>();
        button.AddComponent<UITweenTrigger>();
        plain = Carrier(root, "Plain");
        for (int i = 0; i < 4; ++i)
            plain.AddComponent<PlainReceiver>();
        UICamera.activeScheme = UIInputScheme.MouseInput;
        UICamera.activePointer = pointer;
        pointer.pressTarget = button;
        pointer.currentTarget = button;
    }

    // n clicks as the event camera sends them.
    public static int Clicks(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            UICamera.SendEvent(button, UIKitTexts.PressMessage, true);
            UICamera.SendEvent(button, UIKitTexts.PressMessage, false);
            UICamera.SendEvent(button, UIKitTexts.ClickMessage, null);
            UICamera.SendEvent(button, UIKitTexts.SelectMessage, true);
        }
        return clicks;
    }

    // The same names sent straight to the button.
    public static int Sends(int n) { return SendAll(button, n); }

    // The same names sent to receivers that do nothing.
    public static int SendsToEmptyReceivers(int n) { return SendAll(plain, n); }

    static int SendAll(GameObject go, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            go.SendMessage(UIKitTexts.PressMessage, true, SendMessageOptions.DontRequireReceiver);
            go.SendMessage(UIKitTexts.PressMessage, false, SendMessageOptions.DontRequireReceiver);
            go.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            go.SendMessage(UIKitTexts.SelectMessage, true, SendMessageOptions.DontRequireReceiver);
        }
        return n;
    }
}
