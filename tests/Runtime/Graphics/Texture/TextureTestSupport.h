// The texture tests' engine (the real textures module on a recording device) and
// a texture that notes what the base class asks of it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/EngineStart.h"
#include "tests/Support/RecordingGfxDevice.h"

// Unload and upload calls of every NotingTexture, in order: "U<id>f<force>", "L<id>".
inline std::vector<std::string>& TextureEvents()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

class NotingTexture : public Texture
{
public:
    NotingTexture(MemLabelId label, ObjectCreationMode mode)
        : Texture(label, mode)
    {
    }

    void Reset() override
    {
        Texture::Reset();
        m_TextureSettings.Reset();
    }
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    bool HasMipMap() const override { return mipMaps; }
    int CountMipmaps() const override { return mipMaps ? 3 : 1; }
    void UnloadFromGfxDevice(bool force) override
    {
        TextureEvents().push_back("U" + std::to_string(GetInstanceID()) + "f" + std::to_string(int(force)));
    }
    void UploadToGfxDevice() override { TextureEvents().push_back("L" + std::to_string(GetInstanceID())); }

    bool mipMaps = false;
};

// Made the engine's way: allocated under a label and registered as an object.
template<class T = NotingTexture>
T* MakeTexture()
{
    T* texture = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}

class TextureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void SetUp() override
    {
        device = new RecordingGfxDevice();
        SetGfxDevice(device);
        Texture::ResetProcessWideState();
        TextureEvents().clear();
    }
    void TearDown() override
    {
        for (Texture* texture : made)
            DestroyObject(texture);
        SetGfxDevice(nullptr);
        delete device;
    }

    NotingTexture* Make()
    {
        made.push_back(MakeTexture());
        return static_cast<NotingTexture*>(made.back());
    }

    // The SetTextureParams calls recorded so far, then forgets every call.
    std::vector<std::vector<double>> TakeParams()
    {
        std::vector<std::vector<double>> params;
        for (const RecordedCall& call : device->calls)
            if (call.name == "SetTextureParams")
                params.push_back(call.args);
        device->calls.clear();
        return params;
    }

    RecordingGfxDevice* device = nullptr;
    std::vector<Texture*> made;
};
