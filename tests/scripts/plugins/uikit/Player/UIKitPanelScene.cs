// The UI kit's panel level for the player: on a screen root, a nine-slice
// frame and two icons from an atlas, a label in an engine dynamic font, a
// button whose click sets the label's text, and a clipped scroll view of rows
// that each pass their touches on to the view. The button's press, release,
// click and callback are logged, and where the view came to rest. With
// NORVA_UIKIT_PANEL_FRAME_MARKERS set, the UI camera prints "frame N" as it
// finishes each frame, so a benchmark can time the frames.
using System;
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitPanelScene : MonoBehaviour
    {
        public UISpriteAtlas atlas;
        public Font dynamicFont;
        public Vector3 frameAt;
        public Vector2 frameSize;
        public Vector3 icon1At;
        public Vector2 icon1Size;
        public Vector3 icon2At;
        public Vector2 icon2Size;
        public Vector3 labelAt;
        public Vector2 labelSize;
        public string labelText;
        public string clickedText;
        public Color32 labelColour;
        public Vector3 buttonAt;
        public Vector2 buttonSize;
        public Color32 buttonColour;
        public Vector3 viewCentre;
        public Vector2 viewSize;
        public Vector2 rowSize;
        public int rows;
        UIScrollArea view;
        UITextWidget label;

        static void Note(string text) { Debug.Log("UIKitPanelScene: " + text); }

        static void Place(UIWidget w, UIPivot pivot, Vector3 at, Vector2 size, int depth)
        {
            w.pivot = pivot;
            w.SetDimensions((int)size.x, (int)size.y);
            w.SetDepth(depth);
            w.transform.localPosition = at;
        }

        static Color32 RowColour(int i) { return new Color32((byte)(40 + 4 * i), (byte)(250 - 4 * i), (byte)(60 + (i % 2) * 150), 255); }

        void Start()
        {
            Texture2D white = UIKitImageCases.MakeTexture(4, 4, Color.white);
            UIPanel panel = UITools.CreateScreenRoot(false, LayerMask.NameToLayer(UIKitTexts.FirstUILayer));
            GameObject root = panel.gameObject;
            if (!string.IsNullOrEmpty(Environment.GetEnvironmentVariable("NORVA_UIKIT_PANEL_FRAME_MARKERS")))
                UITools.FindCameraForLayer(root.layer).gameObject.AddComponent<UIKitPanelFrameMarker>();
            Place(UITools.CreateSprite(root, atlas, "frame"), UIPivot.BottomLeft, frameAt, frameSize, 1);
            Place(UITools.CreateSprite(root, atlas, "icon1"), UIPivot.BottomLeft, icon1At, icon1Size, 2);
            Place(UITools.CreateSprite(root, atlas, "icon2"), UIPivot.BottomLeft, icon2At, icon2Size, 2);
            label = UITools.CreateChild<UITextWidget>(root);
            Place(label, UIPivot.TopLeft, labelAt, labelSize, 3);
            label.SetOverflow(UITextOverflow.ClampToBounds);
            label.SetColor(labelColour);
            label.SetDynamicFont(dynamicFont);
            label.SetText(labelText);

            UITextureWidget box = UITools.CreateChild<UITextureWidget>(root);
            box.name = "Button";
            box.SetMainTexture(white);
            box.color = buttonColour;
            Place(box, UIPivot.BottomLeft, buttonAt, buttonSize, 4);
            box.gameObject.AddComponent<BoxCollider>();
            UITools.FitWidgetCollider(box.gameObject);
            UIEventCallbacks events = box.gameObject.AddComponent<UIEventCallbacks>();
            UIEventHook.Add(events.onPress, () => Note("press"));
            UIEventHook.Add(events.onRelease, () => Note("release"));
            UIEventHook.Add(events.onClick, () => Note("click"));
            UIPushButton button = box.gameObject.AddComponent<UIPushButton>();
            UIEventHook.Add(button.onClick, () =>
            {
                label.SetText(clickedText);
                Note("callback " + clickedText);
            });

            GameObject viewObject = UITools.CreateChild(root);
            viewObject.name = "View";
            viewObject.transform.localPosition = viewCentre;
            UIPanel clip = viewObject.AddComponent<UIPanel>();
            clip.depth = 1;
            clip.clipping = UIClipping.SoftClip;
            clip.softBorder = Vector2.zero;
            clip.clipRegion = new Vector4(0f, 0f, viewSize.x, viewSize.y);
            view = viewObject.AddComponent<UIScrollArea>();
            view.axes = UIScrollArea.Axes.Vertical;
            view.onDragBegin = () => Note("drag begins");
            view.onDragEnd = () => Note("drag ends");
            view.onRest = () => Note("view at rest " + Mathf.RoundToInt(view.transform.localPosition.y - viewCentre.y));
            for (int i = 0; i < rows; ++i)
            {
                UITextureWidget row = UITools.CreateChild<UITextureWidget>(viewObject);
                row.name = "Row" + i;
                row.SetMainTexture(white);
                row.color = RowColour(i);
                row.width = (int)rowSize.x;
                row.height = (int)rowSize.y;
                row.transform.localPosition = new Vector3(0f, viewSize.y * 0.5f - rowSize.y * (i + 0.5f), 0f);
                row.gameObject.AddComponent<BoxCollider>();
                UITools.FitWidgetCollider(row.gameObject);
                row.gameObject.AddComponent<UIDragToScroll>();
            }
        }
    }
}
