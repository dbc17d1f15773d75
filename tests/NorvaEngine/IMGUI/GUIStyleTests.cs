// A style's measures and records: the screen size of content, copies, the
// shared empty style and the line height's rounding.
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
        public void NoneIsOneSharedStyle()
        {
            Assert.AreSame(GUIStyle.none, GUIStyle.none);
            Assert.AreEqual(0, GUIStyle.none.padding.horizontal);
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
