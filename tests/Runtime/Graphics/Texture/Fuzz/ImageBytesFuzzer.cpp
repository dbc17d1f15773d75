// libFuzzer target: any bytes loaded into a real Texture2D as a JPEG or PNG.
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/ImageConversion.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static local, so the engine starts once per process and later inputs reuse it.
    static const bool started = InitializeEngine();
    if (!started)
        return 0;
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    // Gives the texture valid storage first, so each input replaces an existing image.
    texture->InitTexture(4, 4, kTexFormatARGB32, kTextureCreateMipMaps, 1);
    LoadImageBytesIntoTexture(*texture, data, size, false, 0);
    // Destroyed on each run, so textures do not pile up over many inputs.
    DestroyObject(texture);
    return 0;
}
