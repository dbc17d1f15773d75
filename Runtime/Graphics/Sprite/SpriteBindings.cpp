// "NorvaEngine.Sprite": sprites made by scripts from a texture rectangle;
// "NorvaEngine.SpriteRenderer": the drawn sprite and its tint.
#include "Runtime/Graphics/Sprite/SpriteBindings.h"

#include <cmath>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// Null for a null texture or one that was never bound to an engine object; a
// texture destroyed since raises the null-reference exception.
ScriptingObjectPtr Sprite_INTERNAL_CALL_Create(ScriptingObjectPtr textureWrapper, const Rectf* rect, const Vector2f* pivot,
                                               float pixelsPerUnit, uint32_t extrude, int meshType, const Vector4f* border)
{
    if (textureWrapper == nullptr || GetInstanceIDFromScriptingWrapper(textureWrapper) == 0)
        return nullptr;
    Texture2D* texture = ScriptingObjectToObjectOrRaise<Texture2D>(textureWrapper);
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Beyond the right or top edge, and (so that no pixel outside the texture is
    // ever read) a negative or non-finite corner or size, are refused alike.
    const Rectf& r = *rect;
    const bool finite = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    if (!finite || r.x < 0.0f || r.y < 0.0f || r.width < 0.0f || r.height < 0.0f || r.x + r.width > float(width) ||
        r.y + r.height > float(height))
    {
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", r.x, r.y, r.width, r.height,
                               width, height);
    }
    Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(sprite);
    sprite->Reset();
    sprite->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    sprite->Initialize(texture, r, *pivot, pixelsPerUnit, extrude, meshType, *border);
    sprite->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return ObjectToScriptingObject(sprite);
}

SpriteRenderer& RendererOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<SpriteRenderer>(self); }

ScriptingObjectPtr SpriteRenderer_GetSprite_INTERNAL(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(RendererOf(self).GetSprite().Resolve());
}

// A null or destroyed sprite clears the renderer's sprite.
void SpriteRenderer_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    RendererOf(self).SetSprite(PPtr<Sprite>(ScriptingObjectToObject<Sprite>(sprite)));
}

void SpriteRenderer_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value) { *value = RendererOf(self).GetColor(); }
void SpriteRenderer_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value) { RendererOf(self).SetColor(*value); }

#define SPRITE_CALL(name, native)                          \
    {                                                      \
        name, reinterpret_cast<const void*>(&native), true \
    }

// They may raise, so they are entered raw.
const InternalCallEntry kSpriteInternalCalls[] = {
    SPRITE_CALL("NorvaEngine.Sprite::INTERNAL_CALL_Create", Sprite_INTERNAL_CALL_Create),
    SPRITE_CALL("NorvaEngine.SpriteRenderer::GetSprite_INTERNAL", SpriteRenderer_GetSprite_INTERNAL),
    SPRITE_CALL("NorvaEngine.SpriteRenderer::SetSprite_INTERNAL", SpriteRenderer_SetSprite_INTERNAL),
    SPRITE_CALL("NorvaEngine.SpriteRenderer::INTERNAL_get_color", SpriteRenderer_INTERNAL_get_color),
    SPRITE_CALL("NorvaEngine.SpriteRenderer::INTERNAL_set_color", SpriteRenderer_INTERNAL_set_color),
};
}

std::span<const InternalCallEntry> GetSpriteInternalCalls() { return kSpriteInternalCalls; }
