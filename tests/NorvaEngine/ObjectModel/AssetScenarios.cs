// Assets handed to scripts by the native side of the test.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class AssetScenarios
    {
        // The asset holds the bytes a, b, 0, c, d.
        public static void TextStopsAtTheZeroByte(Object asset)
        {
            TextAsset text = (TextAsset)asset;
            Assert.AreEqual("ab", text.text);
            Assert.AreEqual("ab", text.ToString());
            byte[] bytes = text.bytes;
            Assert.AreEqual(new byte[] { 97, 98, 0, 99, 100 }, bytes);
            bytes[0] = 120;
            Assert.AreEqual(97, text.bytes[0]);
            Assert.AreEqual("name", asset.name);
        }

        // The asset's bytes are not UTF-8.
        public static void InvalidTextReadsEmpty(Object asset)
        {
            TextAsset text = (TextAsset)asset;
            Assert.AreEqual("", text.text);
            Assert.AreEqual(3, text.bytes.Length);
        }
    }
}
