// SpriteRenderer (class 212): draws one Sprite on its game object, tinted by a
// colour. The sprite's texture travels in the renderer's property block, so
// every sprite renderer can share one material and runs of them batch.
#pragma once

#include <cstddef>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Sprite/Sprite.h"

struct BatchInstanceData;

class SpriteRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(SpriteRenderer, Renderer)

public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A renderer added at run time draws with the default sprite material.
    void ResetAndNotify() override;
    void UpdateLocalAABB() override;

    // BaseRenderer
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Nothing happens when the sprite is the current one.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    // "_MainTex" and "_MainTex_TexelSize" of the sprite's texture into the
    // property block; a sprite that does not resolve leaves the block alone.
    void UpdateSpriteProperties();
    // Counts of the sprite's geometry; both 0 without a sprite or indices.
    void GetSpriteGeometryCounts(int& indexCount, int& vertexCount) const;
    // The sprite's arrays; both null without a sprite or indices.
    void GetSpriteGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const;
    // The tint as drawn: converted to linear space when rendering is linear.
    ColorRGBA32 GetDrawColor() const;

    // The batch draw of a run of sprite renderers.
    static void DrawSpriteBatches(const BatchInstanceData* items, size_t count, const ChannelAssigns& channels);
    // The material new sprite renderers start with (loaded on first use).
    static Material* GetDefaultSpriteMaterial();

    static void InitializeClass();
    static void CleanupClass();

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
};

// A colour for drawing: in linear space (colorSpace 1) r, g and b go from gamma
// to linear; then each channel becomes a byte.
ColorRGBA32 SpriteColorForDrawing(const ColorRGBAf& color, int colorSpace);
