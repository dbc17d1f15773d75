// Color and Color32: conversions that truncate, the packed interpolation,
// comparison through Vector4, and the colour-space conversions.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ColorTests : EngineAwareFixture
    {
        [TestCase(0.5f, 0.5f, 0.5f, 1f, 127, 127, 127, 255)]
        [TestCase(1.2f, -0.3f, 1f, 1f, 255, 0, 255, 255)]
        [TestCase(0.999f, float.NaN, 0f, 0.0039f, 254, 0, 0, 0)]
        public void ColorToColor32Truncates(float r, float g, float b, float a, int er, int eg, int eb, int ea)
        {
            Color32 c = new Color(r, g, b, a);
            Assert.AreEqual(new[] { er, eg, eb, ea }, new[] { (int)c.r, c.g, c.b, c.a });
        }

        [Test]
        public void Color32ToColorDividesBy255()
        {
            Color c = new Color32(255, 0, 128, 255);
            Assert.IsTrue(c.Equals(new Color(1f, 0f, 0.50196081f, 1f)));
        }

        [Test]
        public void Color32LerpTruncates()
        {
            Color32 m = Color32.Lerp(new Color32(0, 0, 0, 0), new Color32(255, 255, 255, 255), 0.5f);
            Assert.AreEqual(new byte[] { 127, 127, 127, 127 }, new[] { m.r, m.g, m.b, m.a });
            m = Color32.Lerp(new Color32(255, 0, 0, 0), new Color32(0, 0, 0, 0), 0.5f);
            Assert.AreEqual(new byte[] { 127, 0, 0, 0 }, new[] { m.r, m.g, m.b, m.a });
            m = Color32.Lerp(new Color32(10, 20, 30, 40), new Color32(200, 100, 0, 255), 2f);
            Assert.AreEqual(new byte[] { 200, 100, 0, 255 }, new[] { m.r, m.g, m.b, m.a });
            m = Color32.Lerp(new Color32(10, 20, 30, 40), new Color32(200, 100, 0, 255), float.NaN);
            Assert.AreEqual(new byte[] { 0, 0, 0, 0 }, new[] { m.r, m.g, m.b, m.a });
        }

        [Test]
        public void DerivedValuesAndOperators()
        {
            Expect.Near(1f, Color.white.grayscale, 1e-6f, "white");
            Expect.Near(0.8417f, Color.yellow.grayscale, 1e-4f, "yellow");
            Assert.IsTrue(new Color(1f, 1f, 1f, 0.5f).Equals(new Color(0.5f, 0.5f, 0.5f, 0.5f).RGBMultiplied(2f)));
            Assert.IsTrue(new Color(1f, 1f, 1f, 0f).Equals(Color.white.AlphaMultiplied(0f)));
            Assert.IsTrue(new Color(0.5f, 0f, 0.25f, 1f).Equals(Color.white.RGBMultiplied(new Color(0.5f, 0f, 0.25f, 0f))));
            Assert.IsTrue(Color.grey.Equals(Color.gray));
            Assert.IsTrue(new Color(1f, 0.921568632f, 0.0156862754f, 1f).Equals(new Color(255f / 255f, 235f / 255f, 4f / 255f, 1f)));
            Assert.IsTrue(new Color(1f, 0f, 0f, 1f) == new Color(1f, 0f, 0f, 1.000001f));
            Assert.IsFalse(new Color(1f, 0f, 0f, 1f).Equals(new Color(1f, 0f, 0f, 1.000001f)));
            Color nan = new Color(float.NaN, 0f, 0f, 0f);
            Assert.IsFalse(nan == Copy.Of(nan));
            Assert.IsFalse(nan != Copy.Of(nan));
            Assert.AreEqual(((Vector4)Color.red).GetHashCode(), Color.red.GetHashCode());
            Assert.IsTrue(new Color(0.2f, 0.4f, 0.6f, 1f).Equals(new Color(0.1f, 0.2f, 0.3f, 0.5f) * 2f));
            Assert.IsTrue(new Color(0.5f, 0.5f, 0.5f).Equals(new Color(0.5f, 0.5f, 0.5f, 1f)));
            Assert.Throws<IndexOutOfRangeException>(() => { float f = Color.red[4]; });
            Assert.IsTrue(Color.Lerp(Color.black, Color.white, 3f).Equals(Color.white));
        }

        [EngineOnly]
        [Test]
        public void ColourSpacesKeepAlpha()
        {
            Color c = new Color(0.5f, 0.5f, 0.5f, 0.3f);
            Assert.AreEqual(0.3f, c.linear.a);
            Assert.AreEqual(0.3f, c.gamma.a);
            Expect.Near(0.21404114f, c.linear.r, 1e-6f, "linear");
            Expect.Same(0f, Mathf.LinearToGammaSpace(-1f), "negative");
            Expect.Same(0.04045f / 12.92f, Mathf.GammaToLinearSpace(0.04045f), "linear branch");
            Expect.Same(1f, Mathf.GammaToLinearSpace(1f), "one");
            Expect.Near((float)Math.Pow(2.0, 0.41666001f), Mathf.LinearToGammaSpace(2f), 2.5e-7f, "above one has no offset");
        }
    }
}
