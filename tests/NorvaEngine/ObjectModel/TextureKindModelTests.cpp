// Cube maps, volume and sparse textures, atlas packing and GL.PushMatrix and
// PopMatrix from scripts inside the engine, on the recording device with the
// capabilities of a device that has volumes and 128-texel sparse tiles.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
class ManagedTextureKinds : public ::testing::Test
{
protected:
    // Describes the device to the engine before a scenario runs. RGBA32 is the only format that
    // SetUp marks as usable for sparse textures.
    void SetUp() override
    {
        SetGfxDevice(&device);
        ObjectModelLog().Clear();
        caps->hasVolumeTextures = true;
        caps->hasSparseTextures = true;
        caps->sparseTextureFormatSupported[kTexFormatRGBA32] = true;
        caps->maxTextureSize = 2048;
        device.sparseTileSize = SparseTileSize{128, 128};
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    ScopedGraphicsCaps caps;
    RecordingGfxDevice device;
};

// A matrix that can be recognised later by its position alone, which is what the push and pop test
// reads back.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}
}

TEST_F(ManagedTextureKinds, CubemapFacesFromScripts)
{
    ASSERT_EQ(RunScenario("TextureKindScenarios", "CubemapFacesFromScripts"), "");
    // The message is only logged; the scenario itself still has to succeed, as the assertion
    // before it shows.
    EXPECT_TRUE(ObjectModelLog().Contains("Texture has non-power of two size"));
}

TEST_F(ManagedTextureKinds, VolumesFromScripts)
{
    ASSERT_EQ(RunScenario("TextureKindScenarios", "VolumesFromScripts"), "");
    // A lower bound, because the number of uploads is not part of what is tested. The sparse test
    // below does fix its number of tile uploads.
    EXPECT_GE(device.Count("UploadTexture3D"), 1);
}

TEST_F(ManagedTextureKinds, SparseTexturesFromScripts)
{
    ASSERT_EQ(RunScenario("TextureKindScenarios", "SparseTexturesFromScripts"), "");
    EXPECT_EQ(device.Count("UploadSparseTextureTile"), 3);
    EXPECT_TRUE(ObjectModelLog().Contains("SparseTexture has out of range width / height"));
}

TEST_F(ManagedTextureKinds, TexturesPackIntoAnAtlas)
{
    ASSERT_EQ(RunScenario("TextureKindScenarios", "TexturesPackIntoAnAtlas"), "");
    EXPECT_TRUE(ObjectModelLog().Contains("Texture atlas needs textures to have Readable flag set!"));
}

TEST_F(ManagedTextureKinds, PushAndPopRestoreTheDeviceMatrices)
{
    // Each matrix moves along its own axis by its own amount, so restoring one from the stack of
    // another would show in the positions below.
    device.SetWorldMatrix(Translation(1, 0, 0));
    device.SetViewMatrix(Translation(0, 2, 0));
    device.SetProjectionMatrix(Translation(0, 0, 3));
    ASSERT_EQ(RunScenario("TextureKindScenarios", "PushMatrix"), "");
    // The matrices are overwritten between the two scenarios, so the old values can come back only
    // from what the push saved. The stacks must therefore survive from one scenario run to the
    // next.
    device.SetWorldMatrix(Translation(7, 7, 7));
    device.SetViewMatrix(Translation(8, 8, 8));
    device.SetProjectionMatrix(Translation(9, 9, 9));
    // Drops the calls recorded so far, including the three setters above, so that the name list
    // below holds only what the pop does.
    device.calls.clear();
    ASSERT_EQ(RunScenario("TextureKindScenarios", "PopMatrix"), "");
    EXPECT_EQ(device.GetWorldMatrix().GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(device.GetViewMatrix().GetPosition(), Vector3f(0, 2, 0));
    EXPECT_EQ(device.GetProjectionMatrix().GetPosition(), Vector3f(0, 0, 3));
    // View, world, projection: in that order.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"SetViewMatrix", "SetWorldMatrix", "SetProjectionMatrix"}));
    // A pop with nothing pushed reports each empty stack.
    ObjectModelLog().Clear();
    // The scenario still returns an empty text: popping an empty stack is logged and does not
    // raise an error in the script.
    ASSERT_EQ(RunScenario("TextureKindScenarios", "PopMatrix"), "");
    int empty = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        empty += entry.message == "Matrix stack empty";
    // World, view and projection each have their own stack, and the comparison above adds 1 for
    // each matching entry, so one failed pop gives 3.
    EXPECT_EQ(empty, 3);
}
