// Making the lower-resolution blit texture as an engine object.
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"

namespace
{
// Hide in hierarchy (1), don't save (4), not editable (8).
const int kBlitTextureHideFlags = 13;
}

LowerResBlitTexture* CreateLowerResBlitTexture(MemLabelId label)
{
    void* memory = AllocateObjectMemory(sizeof(LowerResBlitTexture), label);
    if (memory == nullptr)
        return nullptr;
    LowerResBlitTexture* texture = new (memory) LowerResBlitTexture(label, kCreateObjectDefault);
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    texture->SetHideFlags(kBlitTextureHideFlags);
    return texture;
}
