// "NorvaEngine.Sprite": sprites made by scripts from a texture rectangle, and
// their geometry and packing; "NorvaEngine.SpriteRenderer": the drawn sprite
// and its tint; "NorvaEngine.Sprites.DataUtility": texture coordinates, padding
// and minimum size for layouts.
#include "Runtime/Graphics/Sprite/SpriteBindings.h"

#include <cmath>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/AABB.h"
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
    // This has to run before the conversion below, which raises where this case must quietly
    // return null.
    if (textureWrapper == nullptr || GetInstanceIDFromScriptingWrapper(textureWrapper) == 0)
        return nullptr;
    Texture2D* texture = ScriptingObjectToObjectOrRaise<Texture2D>(textureWrapper);
    // The limits are the data size, the same dimensions the outline builder uses to index the
    // pixels.
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Beyond the right or top edge, and (so that no pixel outside the texture is
    // ever read) a negative or non-finite corner or size, are refused alike.
    const Rectf& r = *rect;
    // NaN makes each comparison below false, so the range tests alone would let it through.
    const bool finite = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    // Touching an edge is allowed: x 96 with width 32 fits a 128-wide texture, while width 33 is
    // refused. A zero width or height also passes.
    if (!finite || r.x < 0.0f || r.y < 0.0f || r.width < 0.0f || r.height < 0.0f || r.x + r.width > float(width) ||
        r.y + r.height > float(height))
    {
        // Raised before the sprite object is made, so a refused rectangle leaves no half-built
        // sprite behind.
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", r.x, r.y, r.width, r.height,
                               width, height);
    }
    Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(sprite);
    sprite->Reset();
    // This first awake comes before the sprite has its mesh. Whatever it does to the dirty flag,
    // Initialize sets it again.
    sprite->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    sprite->Initialize(texture, r, *pivot, pixelsPerUnit, extrude, meshType, *border);
    // The second awake is the one that derives the UVs from the new mesh and texture. Without it
    // the vertices would keep the placeholder UVs the mesh builders give them.
    sprite->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return ObjectToScriptingObject(sprite);
}

// The conversion raises instead of returning when there is no live sprite, which is why the result
// is dereferenced untested. The getters below rely on this and make no check of their own.
Sprite& SpriteOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Sprite>(self); }

// The bounds are in sprite-space units around the pivot, whereas the rectangle from the next
// getter is in texture pixels.
AABB Sprite_Get_bounds(ScriptingObjectPtr self) { return SpriteOf(self).GetBounds(); }
Rectf Sprite_Get_rect(ScriptingObjectPtr self) { return SpriteOf(self).GetRect(); }
float Sprite_Get_pixelsPerUnit(ScriptingObjectPtr self) { return SpriteOf(self).GetPixelsToUnits(); }
ScriptingObjectPtr Sprite_Get_texture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(SpriteOf(self).GetRenderData().texture.Resolve());
}
// Packed tightly (packed, packing mode 0): the rectangle means nothing.
bool IsTightlyPacked(const SpriteRenderData& data) { return data.IsPacked() && data.GetPackingMode() == 0; }
Rectf Sprite_Get_textureRect(ScriptingObjectPtr self)
{
    const SpriteRenderData& data = SpriteOf(self).GetRenderData();
    // Only a packed sprite in mode 0 is refused. With settingsRaw 1 this raises; with 0 (not
    // packed) or 3 (packed by rectangle) the stored rectangle is returned.
    if (IsTightlyPacked(data))
        RaiseNorvaException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return data.textureRect;
}
void Sprite_Internal_GetTextureRectOffset(ScriptingObjectPtr self, Vector2f* output)
{
    // The result goes out through the pointer and is written only after the check has passed, so a
    // raise leaves *output untouched.
    const SpriteRenderData& data = SpriteOf(self).GetRenderData();
    if (IsTightlyPacked(data))
        RaiseNorvaException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    *output = data.textureRectOffset;
}
bool Sprite_Get_packed(ScriptingObjectPtr self) { return SpriteOf(self).GetRenderData().IsPacked(); }
int Sprite_Get_packingMode(ScriptingObjectPtr self)
{
    const SpriteRenderData& data = SpriteOf(self).GetRenderData();
    // An unpacked sprite has to be refused here: its clear mode bit would read as 0, the same
    // answer as tight packing.
    if (!data.IsPacked())
        RaiseNorvaException("Sprite is not packed.");
    // 1 for rectangle packing, 0 for tight.
    return data.GetPackingMode();
}
int Sprite_Get_packingRotation(ScriptingObjectPtr self)
{
    const SpriteRenderData& data = SpriteOf(self).GetRenderData();
    // As with the packing mode, the rotation bits mean something only when the packed bit is set.
    if (!data.IsPacked())
        RaiseNorvaException("Sprite is not packed.");
    // The rotation is the number held in bits 2 to 5: settingsRaw 0x0D masks to 0x0C and shifts
    // down to 3.
    return data.GetPackingRotation();
}
Vector4f Sprite_Get_border(ScriptingObjectPtr self) { return SpriteOf(self).GetBorder(); }

// The layout helpers take the sprite as an ordinary argument, yet go through SpriteOf as well, so
// a destroyed sprite raises here just as it does for the Sprite getters.
Vector4f DataUtility_GetInnerUV(ScriptingObjectPtr sprite) { return SpriteOf(sprite).GetInnerUV(); }
Vector4f DataUtility_GetOuterUV(ScriptingObjectPtr sprite) { return SpriteOf(sprite).GetOuterUV(); }
Vector4f DataUtility_GetPadding(ScriptingObjectPtr sprite) { return SpriteOf(sprite).GetPadding(); }
void DataUtility_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* output)
{
    // The border is stored as left, bottom, right, top, so opposite sides are x with z and y with
    // w. A border of (4, 6, 8, 10) gives a minimum of 12 x 16, in pixels and not scaled by
    // pixels-to-units.
    const Vector4f& border = SpriteOf(sprite).GetBorder();
    *output = Vector2f(border.x + border.z, border.y + border.w);
}

// The renderer's counterpart of SpriteOf, with the same rule: it raises or yields a live object.
SpriteRenderer& RendererOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<SpriteRenderer>(self); }

ScriptingObjectPtr SpriteRenderer_GetSprite_INTERNAL(ScriptingObjectPtr self)
{
    // The renderer holds a PPtr, resolved afresh at each call, so the answer reflects whether the
    // sprite still exists now.
    return ObjectToScriptingObject(RendererOf(self).GetSprite().Resolve());
}

// A null or destroyed sprite clears the renderer's sprite.
void SpriteRenderer_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    // The two conversions differ on purpose: a missing renderer raises, but a missing sprite is a
    // valid value and so uses the form that does not raise.
    RendererOf(self).SetSprite(PPtr<Sprite>(ScriptingObjectToObject<Sprite>(sprite)));
}

// The colour crosses by pointer in both directions. If the renderer is gone, the raise comes
// before *value is written.
void SpriteRenderer_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value) { *value = RendererOf(self).GetColor(); }
void SpriteRenderer_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value) { RendererOf(self).SetColor(*value); }

// They may raise, so they are entered raw.
const InternalCallEntry kSpriteInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Sprite::INTERNAL_CALL_Create", Sprite_INTERNAL_CALL_Create),
    NORVA_BINDING("NorvaEngine.Sprite::get_bounds", Sprite_Get_bounds),
    NORVA_BINDING("NorvaEngine.Sprite::get_rect", Sprite_Get_rect),
    NORVA_BINDING("NorvaEngine.Sprite::get_pixelsPerUnit", Sprite_Get_pixelsPerUnit),
    NORVA_BINDING("NorvaEngine.Sprite::get_texture", Sprite_Get_texture),
    NORVA_BINDING("NorvaEngine.Sprite::get_textureRect", Sprite_Get_textureRect),
    NORVA_BINDING("NorvaEngine.Sprite::get_packed", Sprite_Get_packed),
    NORVA_BINDING("NorvaEngine.Sprite::get_packingMode", Sprite_Get_packingMode),
    NORVA_BINDING("NorvaEngine.Sprite::get_packingRotation", Sprite_Get_packingRotation),
    NORVA_BINDING("NorvaEngine.Sprite::Internal_GetTextureRectOffset", Sprite_Internal_GetTextureRectOffset),
    NORVA_BINDING("NorvaEngine.Sprite::get_border", Sprite_Get_border),
    NORVA_BINDING("NorvaEngine.SpriteRenderer::GetSprite_INTERNAL", SpriteRenderer_GetSprite_INTERNAL),
    NORVA_BINDING("NorvaEngine.SpriteRenderer::SetSprite_INTERNAL", SpriteRenderer_SetSprite_INTERNAL),
    NORVA_BINDING("NorvaEngine.SpriteRenderer::INTERNAL_get_color", SpriteRenderer_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.SpriteRenderer::INTERNAL_set_color", SpriteRenderer_INTERNAL_set_color),
    NORVA_BINDING("NorvaEngine.Sprites.DataUtility::GetInnerUV", DataUtility_GetInnerUV),
    NORVA_BINDING("NorvaEngine.Sprites.DataUtility::GetOuterUV", DataUtility_GetOuterUV),
    NORVA_BINDING("NorvaEngine.Sprites.DataUtility::GetPadding", DataUtility_GetPadding),
    NORVA_BINDING("NorvaEngine.Sprites.DataUtility::Internal_GetMinSize", DataUtility_Internal_GetMinSize),
};
}

// The span points into a constant table with static storage, so it stays valid for the life of the
// program. Its length comes from the array: a new binding needs only a new row.
std::span<const InternalCallEntry> GetSpriteInternalCalls() { return kSpriteInternalCalls; }
