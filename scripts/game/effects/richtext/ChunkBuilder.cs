// Gives the markup's tags their meaning: walks the tokens with the current
// style, turns words into measured chunks and places them in lines of one
// width, splitting words where they do not fit. Block tags build nested
// documents from the same token stream.
using System.Collections.Generic;
using System.Globalization;
using RichMarkup.Core;
using L = RichMarkup.MarkupLiterals;

namespace RichMarkup
{
    public class ChunkBuilder : PoolableObject
    {
        // Blocks nest by building a document inside the enclosing one, so every level
        // costs stack. Past this many enclosing blocks a block tag opens no document:
        // its content joins the innermost one and its end tag only closes it there.
        public const int MaxBlockDepth = 64;

        public List<LayoutLine> Lines = new List<LayoutLine>();
        public Stack<DeviceFont> FontStack = new Stack<DeviceFont>();
        public Stack<HtColor> ColorStack = new Stack<HtColor>();
        // Link targets by chunk, and the chunks in the order their links were stored
        // (hit tests visit them in that order).
        public Dictionary<LayoutChunk, string> Links = new Dictionary<LayoutChunk, string>();
        public List<LayoutChunk> LinkOrder = new List<LayoutChunk>();

        // State of the build in progress; a nested block has its own builder.
        DeviceFont defaultFont;
        DeviceFont font;
        HtColor color;
        string id;
        TextAlign align;
        VertAlign valign;
        int decoration;
        int effectKind;
        int effectAmount;
        HtColor effectColor;
        string link;
        LayoutLine line;
        TextChunk previous;
        bool wordFollows;
        int width;
        int depth;
        int flatBlocks;
        bool depthLogged;

        public override void OnAcquire() {}
        public override void OnRelease() { Clear(true); }

        public void Clear(bool releaseLines)
        {
            if (releaseLines)
                for (int i = 0; i < Lines.Count; i++)
                    Lines[i].Release();
            Links.Clear();
            LinkOrder.Clear();
            Lines.Clear();
            FontStack.Clear();
            ColorStack.Clear();
            line = null;
            previous = null;
        }

        public string GetLink(LayoutChunk chunk)
        {
            string target;
            return chunk != null && Links.TryGetValue(chunk, out target) ? target : null;
        }

        public void RemoveLink(LayoutChunk chunk)
        {
            if (Links.Remove(chunk))
                LinkOrder.Remove(chunk);
        }

        void StoreLink(LayoutChunk chunk)
        {
            if (link == null || Links.ContainsKey(chunk))
                return;
            Links[chunk] = link;
            LinkOrder.Add(chunk);
        }

        public void Build(IEnumerator<MarkupToken> tokens, int width, string id, DeviceFont font, HtColor color, TextAlign align,
                          VertAlign valign, int depth = 0)
        {
            Clear(true);
            this.width = width;
            this.depth = depth;
            flatBlocks = 0;
            depthLogged = false;
            defaultFont = RichTextConfig.Device.LoadFont(RichTextConfig.DefaultFace, RichTextConfig.DefaultSize, false, false, 0, 0);
            this.font = font ?? defaultFont;
            this.color = color.R == 0 && color.G == 0 && color.B == 0 && color.A == 0 ? RichTextConfig.DefaultColor : color;
            this.id = id;
            this.align = align;
            this.valign = valign;
            decoration = 0;
            effectKind = 0;
            effectAmount = 1;
            effectColor = RichTextConfig.DefaultColor;
            link = null;
            line = null;
            previous = null;
            wordFollows = false;
            while (tokens.MoveNext())
            {
                MarkupToken token = tokens.Current;
                MarkupText text = token as MarkupText;
                if (text != null)
                {
                    PlaceWord(text.Text);
                    continue;
                }
                wordFollows = false;
                MarkupTag tag = token as MarkupTag;
                if (tag != null && !HandleTag(tag, tokens))
                    return;
            }
            FinishLine(line, this.align, this.valign);
        }

        public LayoutLine NewLine(LayoutLine previousLine, int lineWidth, TextAlign h, VertAlign v)
        {
            int y = 0;
            if (previousLine != null)
            {
                FinishLine(previousLine, h, v);
                y = previousLine.Y + previousLine.Height;
            }
            LayoutLine made = ObjectPool<LayoutLine>.Take();
            made.Y = y;
            made.Width = lineWidth;
            Lines.Add(made);
            return made;
        }

        public void FinishLine(LayoutLine finished, TextAlign h, VertAlign v)
        {
            if (finished == null)
                return;
            finished.AlignHorizontally(h);
            finished.AlignVertically(v);
        }

        TextChunk NewChunk(string text, bool decorationDiffers)
        {
            TextChunk chunk;
            if (effectKind != 0)
            {
                EffectTextChunk effect = ObjectPool<EffectTextChunk>.Take();
                effect.EffectKind = effectKind;
                effect.EffectColor = effectColor;
                effect.EffectAmount = effectAmount;
                chunk = effect;
            }
            else
                chunk = ObjectPool<TextChunk>.Take();
            chunk.Id = id;
            chunk.Text = text;
            chunk.Font = font;
            chunk.Color = color;
            chunk.Decoration = decoration;
            chunk.DecorationDiffers = decorationDiffers;
            chunk.WordFollows = wordFollows;
            chunk.Measure();
            return chunk;
        }

        void PlaceWord(string word)
        {
            if (line == null)
                line = NewLine(null, width, align, valign);
            TextChunk whole = NewChunk(word, previous != null && previous.Decoration != decoration);
            previous = whole;
            StoreLink(whole);
            if (line.AddChunk(whole, wordFollows, true))
            {
                wordFollows = true;
                return;
            }
            // Broken by characters: the first ones fill the rest of this line.
            wordFollows = true;
            RemoveLink(whole);
            whole.Release();
            previous = null;
            string remaining = word;
            int available = line.Chunks.Count == 0 ? line.Width : line.AvailableWidth();
            bool needNewLine = false;
            if (available <= 0)
            {
                available = line.Width;
                needNewLine = true;
            }
            int i = 0;
            while (i < remaining.Length)
            {
                available -= font.Measure(remaining.Substring(i, 1)).Width;
                if (available >= 0)
                {
                    i++;
                    continue;
                }
                // A character wider than a fresh line still takes one line of its own,
                // so the walk always moves on.
                bool fresh = needNewLine || line.Chunks.Count == 0;
                if (i == 0 && fresh)
                    i = 1;
                if (i > 0)
                {
                    TextChunk part = NewChunk(remaining.Substring(0, i), false);
                    if (needNewLine)
                        line = NewLine(line, width, align, valign);
                    line.AddChunk(part, wordFollows, false);
                    StoreLink(part);
                    remaining = remaining.Substring(i);
                }
                i = 0;
                available = line.Width;
                needNewLine = true;
            }
            if (remaining.Length > 0)
            {
                TextChunk rest = NewChunk(remaining, false);
                previous = rest;
                line = NewLine(line, width, align, valign);
                line.AddChunk(rest, wordFollows, false);
                StoreLink(rest);
            }
        }

        DeviceFont PopFont() { return FontStack.Count > 0 ? FontStack.Pop() : defaultFont; }

        static int ParseInt(string text, int fallback)
        {
            int value;
            return int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out value) ? value : fallback;
        }

        // False when the build ends here (the end tag of a block).
        bool HandleTag(MarkupTag tag, IEnumerator<MarkupToken> tokens)
        {
            string name = tag.Name;
            if (name == L.TagBreak)
            {
                line = NewLine(line, width, align, valign);
                line.Height = font.LineHeight();
                return true;
            }
            if (name == L.TagParagraph)
            {
                if (tag.IsClosing)
                    id = null;
                else
                {
                    id = tag.GetAttribute(L.AttrId);
                    line = NewLine(line, width, align, valign);
                    ReadAlignment(tag, ref align, ref valign);
                }
                return true;
            }
            if (name == L.TagImage)
            {
                if (!tag.IsClosing)
                    PlaceImage(tag);
                return true;
            }
            if (tag.IsSingle)
                return true;
            if (tag.IsClosing)
                return HandleEndTag(name);
            if (name == L.TagBlock)
            {
                id = tag.GetAttribute(L.AttrId);
                ReadAlignment(tag, ref align, ref valign);
                PlaceBlock(tag, tokens);
            }
            else if (name == L.TagEffect)
                ReadEffect(tag);
            else if (name == L.TagUnderline)
                decoration |= 1;
            else if (name == L.TagStrike || name == L.TagStrikeLong)
                decoration |= 2;
            else if (name == L.TagFace)
            {
                FontStack.Push(font);
                font = RichTextConfig.Device.LoadFont(L.TagFace, font.Size, font.Bold, font.Italic, font.SpacingX, font.SpacingY);
            }
            else if (name == L.TagBold || name == L.TagItalic)
            {
                FontStack.Push(font);
                bool bold = font.Bold || name == L.TagBold;
                bool italic = font.Italic || name == L.TagItalic;
                font = RichTextConfig.Device.LoadFont(font.Face, font.Size, bold, italic, font.SpacingX, font.SpacingY);
            }
            else if (name == L.TagLink)
            {
                id = tag.GetAttribute(L.AttrId);
                link = tag.GetAttribute(L.AttrTarget);
                ColorStack.Push(color);
                color = RichTextConfig.LinkColor;
            }
            else if (name == L.TagFont)
            {
                FontStack.Push(font);
                ColorStack.Push(color);
                string face = tag.GetAttribute(L.AttrFace) ?? font.Face;
                int size = ParseInt(tag.GetAttribute(L.AttrSize), font.Size);
                int spacingX = ParseInt(tag.GetAttribute(L.AttrSpacingX), 0);
                int spacingY = ParseInt(tag.GetAttribute(L.AttrSpacingY), 0);
                font = RichTextConfig.Device.LoadFont(face, size, font.Bold, font.Italic, spacingX, spacingY);
                color = HtColor.ParseOrDefault(tag.GetAttribute(L.AttrColor), color);
            }
            else
                RichTextConfig.Log(LogLevel.Error, L.UnhandledTagFormat, tag);
            return true;
        }

        bool HandleEndTag(string name)
        {
            if (name == L.TagBlock)
            {
                id = null;
                if (flatBlocks > 0)
                {
                    flatBlocks--;
                    return true;
                }
                FinishLine(line, align, valign);
                return false;
            }
            if (name == L.TagEffect)
                effectKind = 0;
            else if (name == L.TagUnderline)
                decoration &= ~1;
            else if (name == L.TagStrike || name == L.TagStrikeLong)
                decoration &= ~2;
            else if (name == L.TagFace || name == L.TagBold || name == L.TagItalic)
                font = PopFont();
            else if (name == L.TagLink)
            {
                id = null;
                if (ColorStack.Count > 0)
                    color = ColorStack.Pop();
                link = null;
            }
            else if (name == L.TagFont)
            {
                font = PopFont();
                color = ColorStack.Count > 0 ? ColorStack.Pop() : RichTextConfig.DefaultColor;
            }
            return true;
        }

        void ReadEffect(MarkupTag tag)
        {
            string kind = tag.GetAttribute(L.AttrKind) ?? L.EffectOutline;
            if (kind == L.EffectShadow)
            {
                effectKind = 1;
                effectAmount = 1;
                effectColor = new HtColor(0, 0, 0, 80);
            }
            else if (kind == L.EffectOutline)
            {
                effectKind = 2;
                effectAmount = 1;
                effectColor = new HtColor(255, 255, 255, 80);
            }
            // Amount and colour change only when the tag gives them: a missing one keeps
            // the kind's own.
            string amount = tag.GetAttribute(L.AttrAmount);
            if (amount != null && !int.TryParse(amount, NumberStyles.Integer, CultureInfo.InvariantCulture, out effectAmount))
            {
                effectAmount = 0;
                RichTextConfig.Log(LogLevel.Error, L.BadAmountText + "{0}", amount);
            }
            string effectColorText = tag.GetAttribute(L.AttrColor);
            if (effectColorText != null)
                effectColor = HtColor.Parse(effectColorText);
        }

        bool AddWrapping(LayoutChunk chunk)
        {
            if (line == null)
                line = NewLine(null, width, align, valign);
            if (line.AddChunk(chunk, false, true))
                return true;
            line.IsWrapped = true;
            line = NewLine(line, width, align, valign);
            return line.AddChunk(chunk, false, true);
        }

        void PlaceBlock(MarkupTag tag, IEnumerator<MarkupToken> tokens)
        {
            if (depth >= MaxBlockDepth)
            {
                if (!depthLogged)
                    RichTextConfig.Log(LogLevel.Warning, L.BlockTooDeepFormat, MaxBlockDepth);
                depthLogged = true;
                flatBlocks++;
                return;
            }
            int blockWidth = ParseInt(tag.GetAttribute(L.AttrWidth) ?? L.BlockWidthDefault, 0);
            if (blockWidth == 0)
                blockWidth = line == null ? width : line.AvailableWidth() - font.SpaceWidth();
            if (blockWidth <= 0)
            {
                RichTextConfig.Log(LogLevel.Warning, L.BlockNoWidthText);
                return;
            }
            if (blockWidth > width)
                blockWidth = width;
            BlockChunk block = ObjectPool<BlockChunk>.Take();
            block.Font = font;
            block.Compile(tokens, blockWidth, id, font, color, align, valign, depth + 1);
            block.Measure();
            if (!AddWrapping(block))
            {
                RichTextConfig.Log(LogLevel.Error, L.BlockTooWideFormat, previous);
                block.Release();
            }
        }

        void PlaceImage(MarkupTag tag)
        {
            int w = ParseInt(tag.GetAttribute(L.AttrWidth), -1);
            int h = ParseInt(tag.GetAttribute(L.AttrHeight), -1);
            int fps = ParseInt(tag.GetAttribute(L.AttrFrameRate), -1);
            DeviceImage image = RichTextConfig.Device.LoadImage(tag.GetAttribute(L.AttrSource), fps);
            ImageChunk chunk = ObjectPool<ImageChunk>.Take();
            chunk.Image = image;
            chunk.Width = w < 0 ? image.Width() : w;
            chunk.Height = h < 0 ? image.Height() : h;
            chunk.Font = font;
            chunk.Id = tag.GetAttribute(L.AttrId);
            StoreLink(chunk);
            if (!AddWrapping(chunk))
            {
                RichTextConfig.Log(LogLevel.Error, L.ImageTooWideFormat, chunk);
                RemoveLink(chunk);
                chunk.Release();
            }
        }

        public static void ReadAlignment(MarkupTag tag, ref TextAlign h, ref VertAlign v)
        {
            string horizontal = tag.GetAttribute(L.AttrAlign);
            if (horizontal != null)
            {
                int found = System.Array.IndexOf(L.AlignNames, horizontal.ToLowerInvariant());
                if (found < 0)
                {
                    RichTextConfig.Log(LogLevel.Warning, L.BadAlignFormat, horizontal);
                    found = 0;
                }
                h = (TextAlign)found;
            }
            string vertical = tag.GetAttribute(L.AttrVAlign);
            if (vertical != null)
            {
                string lower = vertical.ToLowerInvariant();
                if (lower == L.VAlignTop)
                    v = VertAlign.Top;
                else if (lower == L.VAlignMiddle)
                    v = VertAlign.Middle;
                else if (lower == L.VAlignBottom)
                    v = VertAlign.Bottom;
                else
                {
                    RichTextConfig.Log(LogLevel.Warning, L.BadVAlignFormat, vertical);
                    v = VertAlign.Bottom;
                }
            }
        }
    }
}
