// A text mesh's colour as four bytes: each component clamped to 0..1 and
// rounded to the nearest 1/255, halves up.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TextMeshApiTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        // Set component, the byte it reads back as.
        [TestCase(0.5f, 128)]
        [TestCase(1.2f, 255)]
        [TestCase(-1f, 0)]
        [TestCase(1f, 255)]
        [TestCase(0.3f, 77)]
        [TestCase(0.0019607f, 0)]
        [TestCase(0.0019608f, 1)]
        public void ColourComponentsBecomeBytes(float component, int expected)
        {
            TextMesh text = made.Keep(new GameObject("Label")).AddComponent<TextMesh>();
            Color[] colours = { new Color(component, 0, 0, 1), new Color(0, component, 0, 1), new Color(0, 0, component, 1), new Color(0, 0, 0, component) };
            for (int channel = 0; channel < 4; channel++)
            {
                text.color = colours[channel];
                Assert.AreEqual(expected / 255f, text.color[channel], "channel " + channel);
            }
        }

        [Test]
        public void TheGivenColourReadsBackClampedAndRounded()
        {
            TextMesh text = made.Keep(new GameObject("Label")).AddComponent<TextMesh>();
            text.color = new Color(0.5f, 1.2f, -1f, 1f);
            Assert.AreEqual(new Color(128f / 255f, 1f, 0f, 1f), text.color);
            Assert.IsNotNull(text.GetComponent<MeshRenderer>());
        }
    }
}
