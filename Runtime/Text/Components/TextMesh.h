// TextMesh (class 102): text in the 3D world. Its text is laid out by the
// shared text layout, copied into a hidden mesh of its own, scaled and
// anchored in local space, and handed to the game object's MeshRenderer.
#pragma once

#include <string>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"

class Font;
class Mesh;

class TextMesh : public Component
{
    DECLARE_ENGINE_CLASS(TextMesh, Component)

public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    // Registers the "OnDidAddComponent" handler.
    static void InitializeClass();
    // Every TextMesh in memory rebuilt (after a font texture rebuild).
    static void RebuildAll();

    // The hidden mesh, made on first use.
    Mesh* GetMesh();
    // The font set, else the built-in default font.
    Font* GetFont() const;
    void ApplyToMesh();
    void ApplyMeshToRenderer();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);
    PPtr<Font> GetFontPPtr() const { return m_Font; }
    void SetFont(PPtr<Font> font);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style);
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment);
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor);
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float offset);
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size);
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size);
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    bool m_RichText = true;
    Mesh* m_Mesh = nullptr;
    bool m_ReportedNoFont = false;
};
