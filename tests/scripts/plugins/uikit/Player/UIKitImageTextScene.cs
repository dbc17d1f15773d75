// The UI kit's images-and-text level for the player: a screen root whose
// panel holds a nine-slice atlas sprite, a half-filled bar, a texture widget
// and two labels, one in an engine dynamic font and one in a bitmap font,
// each where the level's description puts it.
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitImageTextScene : MonoBehaviour
    {
        public UISpriteAtlas atlas;
        public UIFontAsset bitmapFont;
        public Font dynamicFont;
        public Texture2D picture;
        public Vector3 frameAt;
        public Vector2 frameSize;
        public Vector3 barAt;
        public Vector2 barSize;
        public float barFill;
        public Vector3 pictureAt;
        public Vector2 pictureSize;
        public Vector3 dynamicAt;
        public Vector2 dynamicSize;
        public string dynamicText;
        public Color32 dynamicColour;
        public Vector3 bitmapAt;
        public Vector2 bitmapSize;
        public string bitmapText;
        public Color32 bitmapColour;
        UIPanel panel;
        int frames;

        static void Place(UIWidget w, UIPivot pivot, Vector3 at, Vector2 size, int depth)
        {
            w.pivot = pivot;
            w.SetDimensions((int)size.x, (int)size.y);
            w.SetDepth(depth);
            w.transform.localPosition = at;
        }

        UITextWidget Label(int depth, Vector3 at, Vector2 size, string text, Color32 colour)
        {
            UITextWidget label = UITools.CreateChild<UITextWidget>(panel.gameObject);
            Place(label, UIPivot.TopLeft, at, size, depth);
            label.SetOverflow(UITextOverflow.ClampToBounds);
            label.SetColor(colour);
            label.SetText(text);
            return label;
        }

        void Start()
        {
            panel = UITools.CreateScreenRoot(false, LayerMask.NameToLayer(UIKitTexts.FirstUILayer));
            UISprite frame = UITools.CreateSprite(panel.gameObject, atlas, "frame");
            Place(frame, UIPivot.BottomLeft, frameAt, frameSize, 1);
            UISprite bar = UITools.CreateSprite(panel.gameObject, atlas, "bar");
            Place(bar, UIPivot.BottomLeft, barAt, barSize, 2);
            bar.SetFillKind(UISpriteFillKind.PartialFill);
            bar.SetFillDirection(UISpriteFillDirection.AlongX);
            bar.SetFillAmount(barFill);
            UITextureWidget texture = UITools.CreateChild<UITextureWidget>(panel.gameObject);
            texture.SetMainTexture(picture);
            Place(texture, UIPivot.BottomLeft, pictureAt, pictureSize, 3);
            Label(4, dynamicAt, dynamicSize, dynamicText, dynamicColour).SetDynamicFont(dynamicFont);
            Label(5, bitmapAt, bitmapSize, bitmapText, bitmapColour).SetBitmapFont(bitmapFont);
        }

        void LateUpdate()
        {
            if (++frames == 3)
                Debug.Log("UIKitImageTextScene: " + panel.widgets.count + " widgets in " + panel.drawBatches.count + " batches");
        }
    }
}
