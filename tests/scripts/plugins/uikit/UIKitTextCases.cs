// The UI kit's text cases in the real engine: bitmap font records, the text
// layout's settings, markup, breaking, geometry and caret, and the label's
// fitting, effects and font registry, read back as texts the native test
// compares with values worked out from the rules (or, for the dynamic font,
// from FreeType).
using System.Collections.Generic;
using System.Text;
using NorvaEngine;

namespace UIKitTests
{
    public static class UIKitTextCases
    {
        static string F(float v) { return UIKitCases.F(v); }

        public static GlyphRecord Glyph(int code, int x, int y, int w, int h, int offsetX, int offsetY, int advance)
        {
            GlyphRecord g = new GlyphRecord();
            g.index = code;
            g.x = x;
            g.y = y;
            g.width = w;
            g.height = h;
            g.offsetX = offsetX;
            g.offsetY = offsetY;
            g.advance = advance;
            return g;
        }

        public static UIFontAsset BitmapFont(string name, int size, IEnumerable<GlyphRecord> glyphs)
        {
            UIFontAsset font = UIKitCases.Root(name).AddComponent<UIFontAsset>();
            font.bitmapData.size = size;
            font.bitmapData.textureWidth = 256;
            font.bitmapData.textureHeight = 256;
            font.material = UIKitCases.TexturedMaterial(name, UIKitImageCases.MakeTexture(256, 256, Color.white));
            font.bitmapData.glyphs.AddRange(glyphs);
            return font;
        }

        // Printable ASCII, each glyph 8 x 12 at (1, 2) from the pen with an
        // advance of 10 (the space has no pixels), in a grid of 16-pixel cells.
        public static UIFontAsset GridFont(int size)
        {
            List<GlyphRecord> glyphs = new List<GlyphRecord>();
            for (int c = 32; c < 127; ++c)
                glyphs.Add(Glyph(c, c % 16 * 16, c / 16 * 16, c == ' ' ? 0 : 8, c == ' ' ? 0 : 12, 1, 2, 10));
            return BitmapFont("Grid", size, glyphs);
        }

        // The layout's inputs for a bitmap font, unbounded, left aligned, no markup.
        static void Layout(UIFontAsset font, int size)
        {
            UITextLayout.fontAsset = font;
            UITextLayout.engineFont = null;
            UITextLayout.requestedSize = size;
            UITextLayout.sizeScale = 1f;
            UITextLayout.densityFactor = 1f;
            UITextLayout.textAlignment = UITextAlignment.Left;
            UITextLayout.baseTint = Color.white;
            UITextLayout.boxWidth = UITextLayout.boxHeight = 1000000;
            UITextLayout.scaledBoxWidth = UITextLayout.scaledBoxHeight = 1000000;
            UITextLayout.lineLimit = 0;
            UITextLayout.gradientOn = false;
            UITextLayout.markupOn = false;
            UITextLayout.extraAdvance = 0f;
            UITextLayout.extraLineGap = 0f;
            UITextLayout.premultiplyTags = false;
            UITextLayout.symbolMode = UISymbolMode.None;
            UITextLayout.ApplySettings(false);
        }

        static void EndLayout()
        {
            UITextLayout.fontAsset = null;
            UITextLayout.engineFont = null;
            UITextLayout.densityFactor = 1f;
        }

        // Fonts.

        public static string Kerning()
        {
            GlyphRecord g = new GlyphRecord();
            g.SetKerning(86, -2);
            g.SetKerning(86, -3);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < g.kerning.Count; ++i)
                text.Append(g.kerning[i]).Append(i + 1 < g.kerning.Count ? "," : "");
            UIBitmapFont font = new UIBitmapFont();
            GlyphRecord made = font.GetGlyph(65, true);
            return text + " " + g.GetKerning(86) + " " + g.GetKerning(87) + " " + g.GetKerning(0) + " " + (font.GetGlyph(65) == made) + " " +
                   font.GetGlyphCount();
        }

        public static string Trim()
        {
            GlyphRecord g = Glyph('A', 10, 20, 8, 12, 1, 2, 10);
            g.Trim(12, 0, 16, 40);
            GlyphRecord h = Glyph('B', 10, 20, 8, 12, 1, 2, 10);
            h.Trim(0, 0, 100, 30);
            return g.x + " " + g.width + " " + g.offsetX + " " + g.y + " " + g.height + " | " + h.height;
        }

        public static string Symbol()
        {
            UISpriteData s = new UISpriteData();
            s.name = "smile";
            s.SetRect(64, 0, 32, 32);
            s.paddingLeft = 1;
            s.paddingRight = 2;
            UISpriteAtlas atlas = UIKitCases.Root("Symbols").AddComponent<UISpriteAtlas>();
            atlas.material = UIKitCases.TexturedMaterial("Symbols", UIKitImageCases.MakeTexture(256, 256, Color.white));
            atlas.sprites.Add(s);
            UIFontSymbol symbol = new UIFontSymbol();
            symbol.sequence = ":)";
            symbol.spriteName = "smile";
            bool valid = symbol.Validate(atlas);
            Rect uv = symbol.GetUVRect();
            return valid + " (" + F(uv.x) + ", " + F(uv.y) + ", " + F(uv.width) + ", " + F(uv.height) + ") " + symbol.GetAdvance();
        }

        public static string DensityPixelSize()
        {
            Layout(null, 17);
            UITextLayout.densityFactor = 2f;
            UITextLayout.ApplySettings(false);
            int size = UITextLayout.pixelSize;
            EndLayout();
            return size.ToString();
        }

        // The layout's own rounding against the engine's, over quarters,
        // halves near box widths and values from a fixed random walk.
        public static string Rounding()
        {
            int wrong = 0, checkedValues = 0;
            System.Random random = new System.Random(83);
            for (int k = -4000; k <= 4000; ++k)
            {
                float[] values = { k * 0.25f, k + 0.5f, (float)(random.NextDouble() * 2e6 - 1e6), (float)random.NextDouble() * k };
                foreach (float v in values)
                {
                    ++checkedValues;
                    if (UITextLayout.RoundEven(v) != Mathf.Round(v) || UITextLayout.RoundToIntEven(v) != Mathf.RoundToInt(v))
                        ++wrong;
                    int[] limits = { 0, 1, 44, 45, 1000, 1000000 };
                    foreach (int limit in limits)
                        if (UITextLayout.RoundsAbove(v, limit) != (Mathf.RoundToInt(v) > limit))
                            ++wrong;
                }
            }
            return wrong + " of " + checkedValues;
        }

        // Markup.

        public static string PremultipliedTag()
        {
            GrowList<Color> stack = new GrowList<Color>();
            stack.Append(new Color(1f, 1f, 1f, 0.5f));
            int index = 0, script = 0;
            bool bold = false, italic = false, underline = false, strike = false;
            bool read = UITextLayout.ReadTag("[FF0000]", ref index, stack, true, ref script, ref bold, ref italic, ref underline, ref strike);
            Color top = stack[stack.count - 1];
            return read + " " + index + " " + F(top.r) + " " + F(top.g) + " " + F(top.b) + " " + F(top.a);
        }

        public static string Tags()
        {
            int at = 0;
            bool notATag = UITextLayout.SkipTag("[G0FF00]", ref at);
            return notATag + " " + at + " [" + UITextLayout.RemoveTags("a[G0FF00]b") + "] [" + UITextLayout.RemoveTags("[ff00AA]x[-][b]y[/b]") + "] [" +
                   UITextLayout.RemoveTags("[-][u]") + "] " + (UITextLayout.RemoveTags(null) == null) + " " + UITextLayout.FormatColour24(new Color(1f, 0.5f, 0f)) +
                   " " + UITextLayout.FormatAlpha(0.5f);
        }

        public static string RemoveTagsOf(string text) { return UITextLayout.RemoveTags(text); }

        // Breaking.

        public static string LineSteps()
        {
            UIFontAsset font = GridFont(20);
            Layout(font, 1);
            UITextLayout.sizeScale = 0.5f;
            UITextLayout.ApplySettings(false);
            string small;
            bool smallFits = UITextLayout.BreakLines("AA", out small);
            string smallStep = F(UITextLayout.lineStep);
            Layout(font, 20);
            UITextLayout.scaledBoxHeight = 40;
            string two;
            bool twoFit = UITextLayout.BreakLines("AA\nBB\nCC", out two);
            EndLayout();
            return smallStep + " " + smallFits + " [" + small + "] | " + F(UITextLayout.lineStep) + " " + twoFit + " [" + two.Replace("\n", "|") + "]";
        }

        public static string Wrapping()
        {
            UIFontAsset font = GridFont(16);
            Layout(font, 16);
            UITextLayout.scaledBoxWidth = 45;
            string words;
            bool wordsFit = UITextLayout.BreakLines("ab cd efgh", out words);
            string inside;
            bool insideFits = UITextLayout.BreakLines("abcdefgh", out inside);
            string kept;
            UITextLayout.BreakLines("abcdefgh", out kept, true);
            Vector2 size = UITextLayout.MeasureText("ab\ncd");
            EndLayout();
            return wordsFit + " [" + words.Replace("\n", "|") + "] " + insideFits + " [" + inside.Replace("\n", "|") + "] [" + kept.Replace("\n", "|") + "] " +
                   F(size.x) + "x" + F(size.y);
        }

        // A space that still fits on the last line stays, also when the
        // characters after it take no room (é is not in the font); a space at
        // which eastern text breaks stays as the line feed when the character
        // count is kept.
        public static string BreakKeepsSpaces()
        {
            UIFontAsset font = GridFont(16);
            font.bitmapData.glyphs.Add(Glyph(0x4E00, 0, 0, 8, 12, 1, 2, 10));
            Layout(font, 16);
            UITextLayout.scaledBoxWidth = 30;
            UITextLayout.lineLimit = 1;
            UITextLayout.ApplySettings(false);
            string last;
            UITextLayout.BreakLines("ab \u00e9\u00e9", out last, true);
            UITextLayout.scaledBoxWidth = 25;
            UITextLayout.lineLimit = 0;
            UITextLayout.ApplySettings(false);
            string kept, inserted;
            UITextLayout.BreakLines("\u4e00\u4e00 \u4e00\u4e00", out kept, true);
            UITextLayout.BreakLines("\u4e00\u4e00 \u4e00\u4e00", out inserted, false);
            EndLayout();
            return "[" + last.Replace("\u00e9", "e") + "] [" + kept.Replace("\u4e00", "E").Replace("\n", "|") + "] [" +
                   inserted.Replace("\u4e00", "E").Replace("\n", "|") + "]";
        }

        // Geometry.

        static int Emitted(string text)
        {
            GrowList<Vector3> v = new GrowList<Vector3>();
            GrowList<Vector2> u = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            UITextLayout.EmitGeometry(text, v, u, c);
            return v.count == u.count && v.count == c.count ? v.count : -1;
        }

        public static string GlyphPasses()
        {
            Layout(GridFont(16), 16);
            UITextLayout.markupOn = true;
            string counts = Emitted("A") + " " + Emitted("[b]A") + " " + Emitted("[b][u]A") + " " + Emitted(" ") + " " + Emitted("[u] ") + " " + Emitted("");
            EndLayout();
            return counts + " stack " + UITextLayout.colourStack.count;
        }

        public static string Centring()
        {
            Layout(null, 16);
            GrowList<Vector3> v = new GrowList<Vector3>();
            v.Append(new Vector3(0f, 0f, 0f));
            v.Append(new Vector3(100f, 0f, 0f));
            UITextLayout.boxWidth = 301;
            UITextLayout.textAlignment = UITextAlignment.Center;
            UITextLayout.AlignLine(v, 0, 100f);
            string odd = F(v[0].x) + " " + F(v[1].x);
            v[0] = new Vector3(0f, 0f, 0f);
            UITextLayout.boxWidth = 300;
            UITextLayout.AlignLine(v, 0, 101f);
            string even = F(v[0].x);
            UITextLayout.textAlignment = UITextAlignment.Right;
            v[0] = new Vector3(0f, 0f, 0f);
            UITextLayout.AlignLine(v, 0, 100f);
            EndLayout();
            return odd + " | " + even + " | " + F(v[0].x);
        }

        static string Spans(GrowList<Vector3> quads)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i + 3 < quads.count; i += 4)
                text.Append(i == 0 ? "" : " ").Append(F(quads[i].x)).Append("..").Append(F(quads[i + 2].x));
            return text.ToString();
        }

        public static string Selection()
        {
            Layout(GridFont(16), 16);
            GrowList<Vector3> caret = new GrowList<Vector3>();
            GrowList<Vector3> highlight = new GrowList<Vector3>();
            UITextLayout.EmitCaretAndSelection("abcdefgh", 5, 2, caret, highlight);
            string both = "highlight " + Spans(highlight) + " caret " + Spans(caret) + " rows " + F(caret[0].y) + ".." + F(caret[1].y);
            caret.Empty();
            highlight.Empty();
            UITextLayout.EmitCaretAndSelection("abc", 1, 1, caret, highlight);
            GrowList<Vector3> positions = new GrowList<Vector3>();
            GrowList<int> indices = new GrowList<int>();
            UITextLayout.EmitNearestCharPositions("abc", positions, indices);
            StringBuilder order = new StringBuilder();
            for (int i = 0; i < indices.count; ++i)
                order.Append(indices[i]).Append(i + 1 < indices.count ? "," : "");
            GrowList<Vector3> boxes = new GrowList<Vector3>();
            GrowList<int> boxed = new GrowList<int>();
            UITextLayout.EmitExactCharBoxes("abc", boxes, boxed);
            int hit = UITextLayout.FindCharAtExact(boxes, boxed, new Vector2(25f, -8f));
            int miss = UITextLayout.FindCharAtExact(boxes, boxed, new Vector2(25f, -40f));
            EndLayout();
            return both + " | " + highlight.count + " " + Spans(caret) + " | " + order + " | " + hit + " " + miss;
        }

        // Labels.

        static UITextWidget Label(string name, UIFontAsset font, int w, int h)
        {
            UITextWidget label = UIKitCases.Root(name).AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.width = w;
            label.height = h;
            label.SetBitmapFont(font);
            return label;
        }

        public static string FontSizes()
        {
            UITextWidget label = Label("Sizes", GridFont(16), 100, 20);
            label.SetFontSize(300);
            string high = label.GetFontSize().ToString();
            label.SetFontSize(-5);
            label.SetMaxLines(-3);
            label.alignment = UITextAlignment.Automatic;
            label.pivot = UIPivot.Right;
            label.ApplyLayoutSettings();
            UITextAlignment right = UITextLayout.textAlignment;
            label.pivot = UIPivot.Center;
            label.ApplyLayoutSettings();
            UITextAlignment centre = UITextLayout.textAlignment;
            EndLayout();
            return high + " " + label.GetFontSize() + " " + label.GetMaxLines() + " " + right + " " + centre;
        }

        // A word that never fits a 2 x 2 label: processing ends at the
        // smallest size tried.
        public static string ShrinkNeverFits(int start)
        {
            UITextWidget label = Label("Shrink", GridFont(start), 2, 2);
            label.SetFontSize(start);
            label.SetText("AAAAAAAAAAAAAAAAAAAA");
            label.ProcessText();
            return F(label.scale * label.finalFontSize) + " [" + label.processedText.Replace("\n", "|") + "]";
        }

        public static string ShrinkOdd() { return ShrinkNeverFits(15); }

        public static string ShrinkEven() { return ShrinkNeverFits(16); }

        public static string GrowFreely()
        {
            UIFontAsset font = BitmapFont("Wide", 10, new[] { Glyph('A', 0, 0, 12, 12, 0, 0, 13) });
            UITextWidget label = Label("Grow", font, 20, 20);
            label.SetFontSize(13);
            label.SetOverflow(UITextOverflow.GrowFreely);
            label.SetText("AAAAAA");
            label.ProcessText();
            return F(label.printedSize.x) + " -> " + label.width + " x " + label.height;
        }

        // One glyph 'A' whose quad starts at (10, 10) below the pen, on a label
        // pivoted at its top left (no pivot shift).
        static UITextWidget EffectLabel(UITextEffect effect)
        {
            UIFontAsset font = BitmapFont("Effects", 16, new[] { Glyph('A', 0, 0, 8, 10, 10, -20, 12) });
            UITextWidget label = Label("Effect", font, 100, 40);
            label.SetText("A");
            label.SetEffect(effect);
            label.SetEffectDistance(new Vector2(1f, 1f));
            return label;
        }

        static string RangeStarts(UITextWidget label, out int count)
        {
            GrowList<Vector3> p = new GrowList<Vector3>();
            GrowList<Vector2> u = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            label.BuildGeometry(p, u, c);
            count = p.count;
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < p.count; i += 4)
                text.Append(i == 0 ? "" : " ").Append("(").Append(F(p[i].x)).Append(", ").Append(F(p[i].y)).Append(")").Append(c[i].a == 255 && c[i].r == 0 ? "s" : "");
            return text.ToString();
        }

        public static string Effects()
        {
            int plain, shadow, outline;
            string p = RangeStarts(EffectLabel(UITextEffect.Plain), out plain);
            string s = RangeStarts(EffectLabel(UITextEffect.DropShadow), out shadow);
            string o = RangeStarts(EffectLabel(UITextEffect.Outlined), out outline);
            return plain + " " + p + " | " + shadow + " " + s + " | " + outline + " " + o;
        }

        public static string FontAssets()
        {
            UIFontAsset a = GridFont(16);
            UIFontAsset b = BitmapFont("Other", 20, new[] { Glyph('A', 0, 0, 8, 10, 0, 0, 12) });
            a.SetReplacement(b);
            b.SetReplacement(a);
            string loop = (a.GetReplacement() == null) + " " + (b.GetReplacement() == a);
            // A font that forwards to one with data answers with that one's size,
            // material and texture size; its own data is gone.
            UIFontAsset source = BitmapFont("Source", 20, new[] { Glyph('A', 0, 0, 8, 10, 0, 0, 12) });
            UIFontAsset forwarding = GridFont(16);
            forwarding.SetReplacement(source);
            string forwarded = forwarding.GetDefaultSize() + " " + (forwarding.GetMaterial() == source.material) + " " +
                               (forwarding.bitmapData == null) + " " + forwarding.GetTextureWidth();
            a = GridFont(16);
            UIFontAsset empty = UIKitCases.Root("Empty").AddComponent<UIFontAsset>();
            empty.bitmapData = null;
            UIFontSymbol shorter = a.GetSymbol(":", true);
            shorter.spriteName = "dot";
            a.GetSymbol(":)", true).spriteName = "smile";
            UISpriteData dot = new UISpriteData();
            dot.name = "dot";
            dot.SetRect(0, 0, 4, 4);
            UISpriteData smile = new UISpriteData();
            smile.name = "smile";
            smile.SetRect(4, 0, 4, 4);
            UISpriteAtlas atlas = UIKitCases.Root("Font symbols").AddComponent<UISpriteAtlas>();
            atlas.material = UIKitCases.TexturedMaterial("Font symbols", UIKitImageCases.MakeTexture(16, 16, Color.white));
            atlas.sprites.Add(dot);
            atlas.sprites.Add(smile);
            a.atlas = atlas;
            UIFontSymbol matched = a.MatchSymbol("x:)", 1, 3);
            a.RenameSymbol(":)", "(:");
            UIFontSymbol renamed = a.MatchSymbol("(:", 0, 2);
            return loop + " | " + forwarded + " | " + empty.GetTextureWidth() + " " + empty.GetDefaultSize() + " | " + matched.spriteName + " " +
                   (renamed != null ? renamed.spriteName : "none") + " " + AreRelatedText(forwarding, source) + " " +
                   AreRelatedText(a, b);
        }

        static string AreRelatedText(UIFontAsset a, UIFontAsset b) { return UIFontAsset.AreRelated(a, b) + "/" + UIFontAsset.AreRelated(a, null); }

        public static string WordsAndLinks()
        {
            UITextWidget label = Label("Words", GridFont(16), 400, 40);
            label.SetText("ab cd");
            string words = label.WordAtIndex(3, false) + " " + (label.WordAtIndex(2, false) == null) + " " + (label.WordAtIndex(9, false) == null);
            label.SetText("see [url=shop]the shop[/url] now");
            string inside = label.LinkAtIndex(16);
            string after = label.LinkAtIndex(30) ?? "none";
            label.SetText("[b]bold[/b] word");
            return words + " | " + inside + " " + after + " | " + label.WordAtIndex(2, true);
        }

        static UITextWidget first;
        static UITextWidget second;
        static Font shared;

        static string CallbackState() { return shared.textureRebuiltCallback != null ? "set" : "none"; }

        public static string BuildSharedFont(Font font)
        {
            shared = font;
            GameObject root = UIKitCases.Root("Shared");
            root.AddComponent<UIPanel>();
            first = UITools.CreateChild<UITextWidget>(root);
            second = UITools.CreateChild<UITextWidget>(root);
            first.SetDynamicFont(font);
            second.SetDynamicFont(font);
            first.SetText("one");
            second.SetText("two");
            return "";
        }

        public static string SharedFontUse()
        {
            string state = CallbackState() + " " + UITextWidget.sFontUseCounts[shared];
            first.enabled = false;
            state += " " + CallbackState() + " " + UITextWidget.sFontUseCounts[shared];
            second.enabled = false;
            state += " " + CallbackState() + " " + UITextWidget.sFontUseCounts.ContainsKey(shared);
            first.enabled = true;
            return state + " " + CallbackState();
        }

        // "Hello" in the dynamic font at 16 on a label pivoted at its top
        // left: each glyph quad's corners and the pen advances.
        public static string DynamicGlyphs(Font font)
        {
            UITextWidget label = UIKitCases.Root("Dynamic").AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.width = 200;
            label.height = 40;
            label.SetOverflow(UITextOverflow.ClampToBounds);
            label.SetDynamicFont(font);
            label.SetFontSize(16);
            label.SetText("Hello");
            GrowList<Vector3> p = new GrowList<Vector3>();
            GrowList<Vector2> u = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            label.BuildGeometry(p, u, c);
            StringBuilder text = new StringBuilder().Append(F(UITextLayout.baselineShift));
            for (int i = 0; i + 3 < p.count; i += 4)
                text.Append(' ').Append(F(p[i].x)).Append(',').Append(F(p[i].y)).Append(',').Append(F(p[i + 2].x)).Append(',').Append(F(p[i + 2].y));
            return text.ToString();
        }

        // Any text through every operation that reads markup and lays text
        // out, with a bitmap font that has inline symbols, at box widths,
        // line limits, alignments and overflows picked from the text: a
        // description of each broken rule, or the empty text.
        static UIFontAsset fuzzFont;
        static UITextWidget fuzzLabel;

        public static string FuzzText(string text)
        {
            if (fuzzFont == null)
            {
                fuzzFont = GridFont(16);
                UISpriteData smile = new UISpriteData();
                smile.name = "smile";
                smile.SetRect(64, 0, 32, 32);
                UISpriteAtlas atlas = UIKitCases.Root("Fuzz symbols").AddComponent<UISpriteAtlas>();
                atlas.material = UIKitCases.TexturedMaterial("Fuzz symbols", UIKitImageCases.MakeTexture(256, 256, Color.white));
                atlas.sprites.Add(smile);
                fuzzFont.atlas = atlas;
                fuzzFont.AddSymbol(":)", "smile");
                fuzzLabel = UIKitCases.Root("Fuzz label").AddComponent<UITextWidget>();
                fuzzLabel.SetBitmapFont(fuzzFont);
            }
            StringBuilder broken = new StringBuilder();
            broken.Append(UIKitEventCases.FuzzTable(text));
            int n = text.Length;
            if (UITextLayout.RemoveTags(text).Length > n)
                broken.Append("stripping grew the text; ");
            Layout(fuzzFont, 16);
            UITextLayout.markupOn = true;
            UITextLayout.symbolMode = (UISymbolMode)(n % 3);
            UITextLayout.scaledBoxWidth = UITextLayout.boxWidth = 20 + n * 7 % 300;
            UITextLayout.lineLimit = n % 4;
            UITextLayout.textAlignment = (UITextAlignment)(n % 5);
            UITextLayout.ApplySettings(false);
            string kept;
            UITextLayout.BreakLines(text, out kept, true);
            // An empty text is broken as the one-character placeholder.
            if (n != 0 && kept.Length > n)
                broken.Append("breaking with the count kept made the text longer; ");
            for (int i = 0; n != 0 && i < kept.Length && i < n; ++i)
                if (kept[i] != text[i] && !(kept[i] == '\n' && UITextLayout.IsBreakSpace(text[i])))
                {
                    broken.Append("breaking with the count kept changed character ").Append(i).Append("; ");
                    break;
                }
            string wrapped;
            UITextLayout.BreakLines(text, out wrapped, false);
            UITextLayout.MeasureText(wrapped);
            int fitting = UITextLayout.FirstFittingIndex(text);
            if (fitting < 0 || fitting > n + 1)
                broken.Append("fitting index ").Append(fitting).Append("; ");
            GrowList<Vector3> v = new GrowList<Vector3>();
            GrowList<Vector2> u = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            UITextLayout.EmitGeometry(wrapped, v, u, c);
            if (v.count != u.count || v.count != c.count || v.count % 4 != 0)
                broken.Append("emitted lists of ").Append(v.count).Append(", ").Append(u.count).Append(", ").Append(c.count).Append("; ");
            if (UITextLayout.colourStack.count != 0)
                broken.Append("colour stack left with ").Append(UITextLayout.colourStack.count).Append("; ");
            GrowList<Vector3> positions = new GrowList<Vector3>();
            GrowList<int> indices = new GrowList<int>();
            UITextLayout.EmitNearestCharPositions(kept, positions, indices);
            if (positions.count != indices.count)
                broken.Append("positions and indices differ; ");
            if (positions.count != 0)
                UITextLayout.FindCharNearest(positions, indices, new Vector2(n % 50, -(n % 30)));
            positions.Empty();
            indices.Empty();
            UITextLayout.EmitExactCharBoxes(kept, positions, indices);
            if (positions.count != 2 * indices.count)
                broken.Append("boxes and indices differ; ");
            UITextLayout.FindCharAtExact(positions, indices, new Vector2(n % 50, -(n % 30)));
            GrowList<Vector3> caret = new GrowList<Vector3>();
            GrowList<Vector3> highlight = new GrowList<Vector3>();
            UITextLayout.EmitCaretAndSelection(kept, n % 7, n / 3, caret, highlight);
            if (caret.count % 4 != 0 || highlight.count % 2 != 0)
                broken.Append("caret ").Append(caret.count).Append(", highlight ").Append(highlight.count).Append("; ");
            EndLayout();
            fuzzLabel.width = 20 + n * 3 % 200;
            fuzzLabel.height = 2 + n % 60;
            fuzzLabel.SetOverflow((UITextOverflow)(n % 4));
            fuzzLabel.SetEffect((UITextEffect)(n % 3));
            fuzzLabel.SetText(text);
            fuzzLabel.ProcessText();
            v.Empty();
            u.Empty();
            c.Empty();
            fuzzLabel.BuildGeometry(v, u, c);
            if (v.count != u.count || v.count != c.count)
                broken.Append("label lists of ").Append(v.count).Append(", ").Append(u.count).Append(", ").Append(c.count).Append("; ");
            fuzzLabel.CharacterIndexAt(new Vector2(n % 40, -(n % 20)), n % 2 == 0);
            fuzzLabel.WordAtIndex(n % (n + 1), true);
            fuzzLabel.LinkAtIndex(n / 2);
            return broken.ToString();
        }
    }
}
