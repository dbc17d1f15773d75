// A style's measures and records: the screen size of content, copies, the
// shared empty style, the line height's rounding and how much of a line fits
// in a width.
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIStyleTests
    {
        static GUIStyle Padded(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = left;
            style.padding.right = right;
            style.padding.top = top;
            style.padding.bottom = bottom;
            return style;
        }

        [Test]
        public void ScreenSizeIsPaddedOrFixed()
        {
            GUIStyle style = Padded(2, 3, 1, 1);
            Assert.AreEqual(new Vector2(16, 7), style.CalcScreenSize(new Vector2(10.2f, 5)));
            style.fixedWidth = 40;
            Assert.AreEqual(new Vector2(40, 7), style.CalcScreenSize(new Vector2(10.2f, 5)));
            style.fixedHeight = 9;
            Assert.AreEqual(new Vector2(40, 9), style.CalcScreenSize(new Vector2(10.2f, 5)));
        }

        [Test]
        public void CopyHasItsOwnRecords()
        {
            GUIStyle source = Padded(1, 2, 3, 4);
            source.name = "source";
            source.normal.textColor = Color.red;
            GUIStyle copy = new GUIStyle(source);
            Assert.AreEqual("source", copy.name);
            Assert.AreEqual(3, copy.padding.horizontal);
            Assert.AreEqual(Color.red, copy.normal.textColor);
            copy.padding.left = 9;
            Assert.AreEqual(1, source.padding.left);
        }

        [Test]
        public void EveryLookAndOffsetIsItsOwnRecord()
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState[] looks = { style.normal, style.hover, style.active, style.focused, style.onNormal, style.onHover, style.onActive, style.onFocused };
            for (int i = 0; i < looks.Length; ++i)
                looks[i].textColor = new Color(i / 8f, 0, 0, 1);
            GUIStyleState[] again = { style.normal, style.hover, style.active, style.focused, style.onNormal, style.onHover, style.onActive, style.onFocused };
            GUIStyle copy = new GUIStyle(style);
            GUIStyleState[] copied = { copy.normal, copy.hover, copy.active, copy.focused, copy.onNormal, copy.onHover, copy.onActive, copy.onFocused };
            for (int i = 0; i < looks.Length; ++i)
            {
                Assert.AreSame(looks[i], again[i], "look " + i + " is wrapped once");
                Assert.AreEqual(new Color(i / 8f, 0, 0, 1), again[i].textColor, "look " + i);
                Assert.AreEqual(new Color(i / 8f, 0, 0, 1), copied[i].textColor, "look " + i + " of the copy");
            }
            RectOffset[] offsets = { style.border, style.margin, style.padding, style.overflow };
            for (int i = 0; i < offsets.Length; ++i)
                offsets[i].left = 10 + i;
            Assert.AreSame(style.border, offsets[0]);
            Assert.AreSame(style.overflow, offsets[3]);
            Assert.AreEqual(new[] { 0, 0, 0, 0 }, new[] { copy.border.left, copy.margin.left, copy.padding.left, copy.overflow.left }, "the copy has records of its own");
            Assert.AreEqual(new[] { 10, 11, 12, 13 }, new[] { style.border.left, style.margin.left, style.padding.left, style.overflow.left });
        }

        [Test]
        public void TextSettingsReadBackAndCopy()
        {
            GUIStyle style = new GUIStyle();
            Assert.IsTrue(style.richText, "rich text is on by default");
            Assert.AreEqual(TextAnchor.UpperLeft, style.alignment);
            Assert.AreEqual(TextClipping.Overflow, style.clipping);
            style.alignment = TextAnchor.LowerRight;
            style.clipping = TextClipping.Clip;
            style.fontStyle = FontStyle.BoldAndItalic;
            style.richText = false;
            GUIStyle copy = new GUIStyle(style);
            foreach (GUIStyle s in new[] { style, copy })
            {
                Assert.AreEqual(TextAnchor.LowerRight, s.alignment);
                Assert.AreEqual(TextClipping.Clip, s.clipping);
                Assert.AreEqual(FontStyle.BoldAndItalic, s.fontStyle);
                Assert.IsFalse(s.richText);
            }
        }

        [Test]
        public void NoneIsOneSharedStyle()
        {
            Assert.AreSame(GUIStyle.none, GUIStyle.none);
            Assert.AreEqual(0, GUIStyle.none.padding.horizontal);
        }

        // Styles without a font of their own measure with the skin's, installed here.
        static void UseMeasuringFont()
        {
            GUIHost.UseFontDevice(true);
            typeof(GUIStyle).GetMethod("SetDefaultFont", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { GUIHost.MeasuringFont() });
        }

        [TearDown]
        public void NoDefaultFont()
        {
            GUIHost.UseFontDevice(false);
            typeof(GUIStyle).GetMethod("SetDefaultFont", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, new object[] { null });
        }

        // The advance of c in the measuring font at that size.
        static float Advance(char c, int size)
        {
            UseMeasuringFont();
            Font font = GUIHost.MeasuringFont();
            font.RequestCharactersInTexture(c.ToString(), size);
            CharacterInfo info;
            Assert.IsTrue(font.GetCharacterInfo(c, out info, size), "the font has " + c);
            Assert.Greater(info.width, 0f);
            return info.width;
        }

        [Test]
        public void CharactersThatFitSumTheAdvances()
        {
            GUIStyle style = Padded(3, 4, 0, 0);
            float w = Advance('W', 0), i = Advance('i', 0);
            string text = "WiW";
            // Width, characters that fit: the padding comes off first, and a
            // character that ends exactly on the limit still fits.
            object[,] cases = {
                { 0f, 0 },
                { 7f, 0 },
                { 7f + w - 0.25f, 0 },
                { 7f + w, 1 },
                { 7f + w + i, 2 },
                { 7f + w + i + w - 0.25f, 2 },
                { 7f + w + i + w, 3 },
                { 10000f, 3 },
            };
            for (int k = 0; k < cases.GetLength(0); ++k)
                Assert.AreEqual((int)cases[k, 1], style.GetNumCharactersThatFitWithinWidth(text, (float)cases[k, 0]), "width " + cases[k, 0]);
            Assert.AreEqual(0, style.GetNumCharactersThatFitWithinWidth("", 100));
            Assert.AreEqual(0, style.GetNumCharactersThatFitWithinWidth(null, 100));
        }

        [Test]
        public void CharactersThatFitAtTheStylesOwnSize()
        {
            GUIStyle style = new GUIStyle();
            style.fontSize = 37;
            // Never drawn at that size before: the query renders what it measures.
            UseMeasuringFont();
            Assert.AreEqual(4, style.GetNumCharactersThatFitWithinWidth("WWWW", 10000));
            float w = Advance('W', 37);
            Assert.AreEqual(2, style.GetNumCharactersThatFitWithinWidth("WWWW", 2 * w + 1));
        }

        [Test]
        public void MissingCharacterBeforeTheLimitGivesMinusOne()
        {
            GUIStyle style = new GUIStyle();
            float w = Advance('W', 0);
            Assert.AreEqual(-1, style.GetNumCharactersThatFitWithinWidth("W\u0001W", 10000));
            Assert.AreEqual(0, style.GetNumCharactersThatFitWithinWidth("W\u0001W", w - 0.25f), "the limit comes first");
        }

        [Test]
        public void CharactersThatFitNeedANativeStyle()
        {
            GUIStyle style = new GUIStyle();
            var field = typeof(GUIStyle).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
            object native = field.GetValue(style);
            field.SetValue(style, System.IntPtr.Zero);
            var error = Assert.Throws<System.NullReferenceException>(() => style.GetNumCharactersThatFitWithinWidth("W", 10));
            field.SetValue(style, native);
            StringAssert.Contains("GetRef", error.Message);
        }

        [Test]
        public void LineHeightIsWhole()
        {
            float height = new GUIStyle().lineHeight;
            Assert.AreEqual(Mathf.Round(height), height);
            Assert.AreEqual(14f, Mathf.Round(14.5f), "halves go to the even neighbour");
        }
    }
}
