// A control whose wrapped text grows taller as it gets narrower: its widths
// come from the style's narrowest and widest useful widths, its height from
// the width it was given.
namespace NorvaEngine
{
    public sealed class WordWrapEntry : GUILayoutEntry
    {
        GUIContent wrapContent;
        float minHeightOverride;
        float maxHeightOverride;

        // The content is copied: callers usually pass a shared temporary that later controls overwrite.
        public WordWrapEntry(GUIStyle style, GUIContent content, GUILayoutOption[] options) : base(0, 0, 0, 0, style)
        {
            wrapContent = new GUIContent(content);
            ApplyOptions(options);
            minHeightOverride = minHeight;
            maxHeightOverride = maxHeight;
        }

        public override void CalcWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float min, max;
            style.CalcMinMaxWidth(wrapContent, out min, out max);
            if (minWidth == 0)
                minWidth = min;
            if (maxWidth == 0)
                maxWidth = max;
        }

        public override void CalcHeight()
        {
            if (minHeightOverride != 0 && maxHeightOverride != 0)
                return;
            float h = style.CalcHeight(wrapContent, rect.width);
            minHeight = minHeightOverride != 0 ? minHeightOverride : h;
            maxHeight = maxHeightOverride != 0 ? maxHeightOverride : h;
        }
    }
}
