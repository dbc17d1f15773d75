// The game skin of the builtin resource file, as scripts get it: its styles'
// backgrounds are the skin's pictures, readable, with the drawer's texels.
using System;

namespace NorvaEngine.Tests
{
    public static class GameSkinScenarios
    {
        static void Expect(bool condition, string what)
        {
            if (!condition)
                throw new Exception(what);
        }

        // Texel (x, y) from the top of a picture of that height, in bytes.
        static void ExpectTexel(Texture2D picture, int x, int yFromTop, int r, int g, int b)
        {
            Color c = picture.GetPixel(x, picture.height - 1 - yFromTop);
            int gr = (int)Math.Round(c.r * 255), gg = (int)Math.Round(c.g * 255), gb = (int)Math.Round(c.b * 255);
            Expect(gr == r && gg == g && gb == b,
                   picture.name + " (" + x + ", " + yFromTop + ") is " + gr + " " + gg + " " + gb + ", expected " + r + " " + g + " " + b);
        }

        static Texture2D Background(GUIStyleState state, string name, int width, int height)
        {
            Texture2D picture = state.background;
            Expect(picture != null, "no background, expected " + name);
            Expect(picture.name == name, "background " + picture.name + ", expected " + name);
            Expect(picture.width == width && picture.height == height,
                   name + " is " + picture.width + " x " + picture.height);
            return picture;
        }

        public static void StylesDrawOverTheirPictures()
        {
            GUISkin skin = GUIUtility.GetBuiltinSkin(0);
            Expect(skin != null, "no builtin skin 0");
            Expect(GUIUtility.GetBuiltinSkin(1) == null, "a builtin skin 1");

            Texture2D button = Background(skin.button.normal, "GameSkin/button.png", 16, 16);
            Background(skin.button.hover, "GameSkin/button hover.png", 16, 16);
            Background(skin.button.onNormal, "GameSkin/button on.png", 16, 16);
            Expect(skin.button.border.left == 6 && skin.button.border.top == 6, "button border " + skin.button.border);
            // The outline, a rim texel (its shade (5 + 11) % 24 over the rim) and the inside.
            ExpectTexel(button, 0, 0, 16, 16, 16);
            ExpectTexel(button, 1, 1, 112, 112, 120);
            ExpectTexel(button, 8, 8, 72, 72, 80);

            Texture2D window = Background(skin.window.normal, "GameSkin/window.png", 32, 32);
            Background(skin.window.onNormal, "GameSkin/window on.png", 32, 32);
            Expect(skin.window.border.top == 16 && skin.window.border.bottom == 8, "window border " + skin.window.border);
            ExpectTexel(window, 16, 20, 36, 38, 48);

            Background(skin.textField.focused, "GameSkin/textfield on.png", 12, 12);
            Background(skin.toggle.onActive, "GameSkin/toggle on active.png", 16, 16);
            Background(skin.horizontalSliderThumb.hover, "GameSkin/slidert humb hover.png", 12, 12);
            Background(skin.verticalScrollbarThumb.normal, "GameSkin/vertical scrollbar thumb.png", 13, 16);
            Expect(skin.label.normal.background == null, "the label has a background");
            Expect(skin.font != null && skin.font.name == "Arial.ttf", "skin font " + skin.font);
        }
    }
}
