// The lower-resolution blit texture and the screen manager's accessor: what a
// fresh one answers, that it is made once and kept, and that it is gone without
// leaks or double frees whichever side of the shut-down destroys it first.
#include <cstring>
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"

namespace
{
class LowerResBlitTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        InitScreenManager();
    }
    void TearDown() override
    {
        CleanupScreenManager();
        TextureTest::TearDown();
    }
};
}

TEST_F(LowerResBlitTextureTest, FreshTextureHasNoSizeOneLevelAndNoImage)
{
    LowerResBlitTexture* texture = MakeTexture<LowerResBlitTexture>();
    made.push_back(texture);
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(texture->GetDataHeight(), 0);
    EXPECT_EQ(texture->GetGLWidth(), 0);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    EXPECT_EQ(texture->GetTexelDataSize(), 0);
    EXPECT_NE(texture->GetTextureID(), 0);

    uint8_t pixels[16];
    std::memset(pixels, 0xAB, sizeof(pixels));
    ImageReference image;
    InitImageReference(image, 2, 2, 8, kTexFormatRGBA32, pixels);
    const ImageReference before = image;
    EXPECT_FALSE(texture->ExtractImage(&image, 0));
    for (uint8_t p : pixels)
        EXPECT_EQ(p, 0xAB);
    EXPECT_EQ(image.width, before.width);
    EXPECT_EQ(image.pixels, before.pixels);

    // Its settings never reach the device, and reloads leave it alone.
    device->calls.clear();
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    Texture::ReloadAllTextures(true, true, true);
    EXPECT_EQ(device->Count("SetTextureParams"), 0);
    EXPECT_TRUE(device->calls.empty());

    texture->SetSize(320, 240);
    EXPECT_EQ(texture->GetDataWidth(), 320);
    EXPECT_EQ(texture->GetGLHeight(), 240);
}

TEST_F(LowerResBlitTextureTest, ScreenManagerMakesItOnceAndKeepsIt)
{
    const size_t objectsBefore = GetLoadedObjectCount();
    LowerResBlitTexture* texture = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), texture);
    EXPECT_EQ(GetLoadedObjectCount(), objectsBefore + 1);
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_LT(texture->GetInstanceID(), 0);
    EXPECT_EQ(FindObjectByInstanceID(texture->GetInstanceID()), texture);
    EXPECT_EQ(texture->GetClassID(), kClassTexture);
    EXPECT_EQ(texture->GetMemoryLabel(), kMemDefault);
    EXPECT_EQ(texture->GetDataWidth(), 0);

    // The screen manager's clean-up destroys it and frees its texture ID.
    const TextureID id = texture->GetTextureID();
    device->calls.clear();
    CleanupScreenManager();
    EXPECT_EQ(GetLoadedObjectCount(), objectsBefore);
    ASSERT_EQ(device->Count("FreeTextureID"), 1);
    EXPECT_EQ(device->calls[0].args[0], id);
    InitScreenManager();
}

TEST_F(LowerResBlitTextureTest, DestroyedByTheObjectSystemItIsForgottenAndMadeAgain)
{
    const size_t objectsBefore = GetLoadedObjectCount();
    LowerResBlitTexture* first = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(first, nullptr);
    const InstanceID firstID = first->GetInstanceID();

    // The player's shut-down sweeps every object before the screen manager goes.
    DestroyObject(first);
    EXPECT_EQ(GetLoadedObjectCount(), objectsBefore);

    LowerResBlitTexture* second = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), firstID);
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), second);

    DestroyObject(second);
    CleanupScreenManager(); // nothing left to destroy: no double free
    EXPECT_EQ(GetLoadedObjectCount(), objectsBefore);
    InitScreenManager();
}

TEST_F(LowerResBlitTextureTest, WithoutTheTexturesModuleThereIsNone)
{
    const ScreenTextureHooks hooks = ScreenTextureHooksSlot().Table();
    ScreenTextureHooksSlot().Clear();
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), nullptr);
    ScreenTextureHooksSlot().Fill(hooks);
    EXPECT_NE(GetScreenManager().GetLowerResBlitTexture(), nullptr);
}

TEST_F(LowerResBlitTextureTest, PlayerShutDownOrderDestroysItOnce)
{
    LowerResBlitTexture* texture = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    const TextureID id = texture->GetTextureID();
    device->calls.clear();

    // The player's shut-down: every object, then the screen manager.
    DestroyAllObjects();
    EXPECT_EQ(GetLoadedObjectCount(), 0u);
    CleanupScreenManager();
    ASSERT_EQ(device->Count("FreeTextureID"), 1);
    EXPECT_EQ(device->calls[0].args[0], id);
    InitScreenManager();
}
