// The screen fade overlay: one at a time, its depth and texture, removal, the
// solid screen texture, and the fades that tint it.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TweenOverlayTests : TweenFixture
    {
        [Test]
        public void ASecondOverlayIsRefusedAndTheFirstStaysAsItWas()
        {
            Texture2D texture = new Texture2D(2, 2);
            GameObject overlay = Tween.AddFadeOverlay(texture);
            Assert.AreSame(overlay, Tween.FadeOverlay);
            Assert.AreEqual(TweenTexts.FadeOverlayName, overlay.name);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 999999f), overlay.transform.position);
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0f), overlay.guiTexture.color);
            Assert.AreSame(texture, overlay.guiTexture.texture);
            Assert.IsNull(Tween.AddFadeOverlay(null, 3));
            Assert.AreSame(texture, overlay.guiTexture.texture);
            Assert.AreEqual(999999f, overlay.transform.position.z);
        }

        [Test]
        public void ARemovedOverlayMakesRoomForANewOne()
        {
            GameObject first = Tween.AddFadeOverlay(null);
            Tween.SetFadeOverlayDepth(5);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 5f), first.transform.position);
            Texture2D texture = new Texture2D(2, 2);
            Tween.SetFadeOverlayTexture(texture);
            Assert.AreSame(texture, first.guiTexture.texture);
            Tween.RemoveFadeOverlay();
            TweenFrames.Step(Frame);
            Assert.IsFalse(Tween.FadeOverlay);
            Tween.SetFadeOverlayDepth(7);
            GameObject second = Tween.AddFadeOverlay(null, 10);
            Assert.IsNotNull(second);
            Assert.AreEqual(10f, second.transform.position.z);
        }

        [Test]
        public void TheDefaultOverlayCarriesABlackTextureOfTheScreensSize()
        {
            GameObject overlay = Tween.AddFadeOverlay();
            Texture2D texture = (Texture2D)overlay.guiTexture.texture;
            Assert.AreEqual(Screen.width, texture.width);
            Assert.AreEqual(Screen.height, texture.height);
            Assert.AreEqual(TextureFormat.ARGB32, texture.format);
            Assert.AreEqual(Color.black, texture.GetPixel(Screen.width - 1, 0));
            Assert.AreEqual(0f, overlay.guiTexture.color.a);
        }

        [Test]
        public void AFadeTintsTheOverlaysAlpha()
        {
            GameObject overlay = Tween.AddFadeOverlay(null);
            Tween.FadeOverlayTo(1f, 4 * Frame);
            TweenFrames.Run(6, Frame);
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1f), overlay.guiTexture.color);
            Tween.FadeOverlayFrom(Tween.MakeArgs("magnitude", 0.25, "duration", 4 * Frame));
            Assert.AreEqual(0.25f, overlay.guiTexture.color.a);
            TweenFrames.Run(6, Frame);
            Assert.AreEqual(1f, overlay.guiTexture.color.a);
        }
    }
}
