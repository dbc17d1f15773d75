// The texts that draw with each dynamic font: when the font's glyph texture is
// rebuilt, every one of them regenerates its geometry.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public static class FontRebuildTracker
    {
        static readonly Dictionary<Font, List<Text>> s_Tracked = new Dictionary<Font, List<Text>>();

        public static void Track(Text text)
        {
            Font font = text.font;
            if (font == null)
                return;
            List<Text> texts;
            if (!s_Tracked.TryGetValue(font, out texts))
            {
                texts = new List<Text>();
                s_Tracked.Add(font, texts);
                font.textureRebuiltCallback = (Font.TextureRebuiltCallback)System.Delegate.Combine(
                    font.textureRebuiltCallback, new Font.TextureRebuiltCallback(() => RebuildForFont(font)));
            }
            for (int i = 0; i < texts.Count; i++)
                if (texts[i] == text)
                    return;
            texts.Add(text);
        }

        public static void Untrack(Text text)
        {
            Font font = text.font;
            if (font == null)
                return;
            List<Text> texts;
            if (s_Tracked.TryGetValue(font, out texts))
                texts.Remove(text);
        }

        static void RebuildForFont(Font font)
        {
            List<Text> texts;
            if (!s_Tracked.TryGetValue(font, out texts))
                return;
            for (int i = 0; i < texts.Count; i++)
                texts[i].OnFontTextureRebuilt();
        }
    }
}
