// The text mesh: its fields and transfers, the rebuild through the text
// layout cache, and the hand-over of its mesh to the MeshRenderer.
#include "Runtime/Text/Components/TextMesh.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Text/Font.h"

namespace
{
// Turns a text and its layout settings into a mesh that a MeshRenderer can draw. A load or a
// changed property leads to ApplyToMesh, which picks a font, fetches the laid-out text from the
// shared cache, copies it scaled and shifted into the component's own mesh and assigns that mesh
// to the renderer. ApplyMeshToRenderer does only the last step, for when the renderer may not have
// the mesh yet. The fallback font is shared by every TextMesh that has none of its own.
PPtr<Font> g_DefaultFont;

MeshRenderer* RendererOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    // The lookup is by exact type, which is what makes the static_cast valid; without a game
    // object or a MeshRenderer the result is null, and callers then skip the hand-over.
    return go != nullptr ? static_cast<MeshRenderer*>(go->QueryComponentExactType(kClassMeshRenderer)) : nullptr;
}
}

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
{
}

TextMesh::~TextMesh()
{
    // The component owns its hidden mesh, so the mesh goes with it.
    if (m_Mesh != nullptr)
        DestroyObject(m_Mesh);
    m_Mesh = nullptr;
}

void TextMesh::Reset()
{
    Component::Reset();
    // These repeat the member initializers in the header. Text, font and color are left as they
    // are, and the mesh is not rebuilt here.
    m_OffsetZ = 0.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The order of these calls is the order of the stored data, so moving one breaks reading of
    // existing binary data. The hidden mesh is not stored; AwakeFromLoad builds it again.
    TRANSFER(m_Text);
    TRANSFER(m_OffsetZ);
    TRANSFER(m_CharacterSize);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_Anchor);
    TRANSFER(m_Alignment);
    TRANSFER(m_TabSize);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_RichText);
    // The one-byte flag before this can leave the stream at an odd offset; padding restores the
    // alignment for the font reference.
    transfer.Align();
    TRANSFER(m_Font);
    TRANSFER(m_Color);
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    GameObject* go = GetGameObjectPtr();
    // An inactive object is not laid out on load, which saves the work until it is awakened while
    // active. The setters have no such check and rebuild in either case.
    if (go != nullptr && go->IsActive())
    {
        ApplyMeshToRenderer();
        ApplyToMesh();
    }
}

void TextMesh::InitializeClass()
{
    // Adding a component only needs the mesh assigned, not the text laid out again. The receiver
    // goes back to Object first, because a void pointer may not be cast straight to a derived
    // class.
    RegisterMessageCallback(
        kClassTextMesh, kOnDidAddComponent,
        [](void* receiver, int, MessageArgs&) { static_cast<TextMesh*>(static_cast<Object*>(receiver))->ApplyMeshToRenderer(); },
        0);
}

void TextMesh::RebuildAll()
{
    std::vector<Object*> meshes;
    // The list is complete before the first rebuild, since ApplyToMesh may create a Mesh object
    // and so change the set of objects being searched.
    FindAllDerivedObjects(kClassTextMesh, &meshes, false);
    for (Object* object : meshes)
        static_cast<TextMesh*>(object)->ApplyToMesh();
}

Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(NewObjectForFactory<Mesh>(kMemBaseObject, kCreateObjectDefault));
        // The ID must exist before the mesh is wrapped in a PPtr, which refers to its object by
        // instance ID.
        AllocateAndAssignInstanceID(m_Mesh);
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        m_Mesh->SetHideFlags(13);
    }
    return m_Mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font.Resolve())
        return font;
    // The default is kept as a PPtr and resolved on each call, so if that font no longer exists,
    // the built-in one is looked up again.
    if (Font* font = g_DefaultFont.Resolve())
        return font;
    Font* font = GetBuiltinDefaultFont();
    g_DefaultFont = PPtr<Font>(font);
    return font;
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    if (font == nullptr)
    {
        // No font set and no built-in one: nothing to lay out with.
        mesh->Clear(false);
        // Reported once per component, or every property change without a font would repeat the
        // error.
        if (!m_ReportedNoFont)
            ErrorStringObject("TextMesh has no font to draw with: none is set and the built-in font is missing.",
                              GetInstanceID());
        m_ReportedNoFont = true;
    }
    else
    {
        const UTF16String text = UTF16String::FromUTF8(m_Text);
        // Character size and Z offset are not passed, as they only affect the matrix below; texts
        // that differ just in those ask for the same layout. Color is passed, so a new color needs
        // a new layout too.
        CachedTextMesh* cached = GetCachedTextMesh(text, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                                                   false, m_Color, m_FontSize, m_FontStyle);
        const float w = cached->GetWidth(), h = cached->GetHeight();
        Vector2f offset = cached->GetTextOrigin(Rectf(0.0f, 0.0f, -w, 2.0f * h));
        // Moves the origin to match the alignment: with a width of 40, alignment 1 adds 20,
        // alignment 2 adds 40 and 0 adds nothing.
        if (m_Alignment == 1)
            offset.x += w * 0.5f;
        else if (m_Alignment == 2)
            offset.x += w;
        // Layout units to local units. The offset is in layout units as well, so it takes the same
        // factor, while m_OffsetZ is already local and stays unscaled.
        const float d = m_CharacterSize * font->GetPixelScale();
        Matrix4x4f m;
        m.SetTranslate(Vector3f(offset.x * d, offset.y * d, m_OffsetZ));
        // The negative factor turns the layout's y axis over.
        m.Scale(Vector3f(d, -d, d));
        if (Mesh* laidOut = cached->GetMesh())
        {
            // The laid-out mesh belongs to the cache, so it is transformed into the component's
            // own mesh and not in place. The bounds go through the same matrix to keep enclosing
            // the text.
            mesh->CopyTransformed(*laidOut, m);
            mesh->SetLocalAABB(TransformAABB(laidOut->GetLocalAABB(), m));
        }
        else
            mesh->Clear(false);
    }
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

void TextMesh::ApplyMeshToRenderer()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
}

// The early return matters because ApplyToMesh redoes the layout lookup and the mesh copy; setting
// an equal value costs only the comparison.
#define TEXTMESH_SETTER(Name, field, Type) \
    void TextMesh::Set##Name(Type value)   \
    {                                      \
        if (field == value)                \
            return;                        \
        field = value;                     \
        ApplyToMesh();                     \
    }

TEXTMESH_SETTER(Text, m_Text, const std::string&)
TEXTMESH_SETTER(FontSize, m_FontSize, int)
TEXTMESH_SETTER(FontStyle, m_FontStyle, int)
TEXTMESH_SETTER(OffsetZ, m_OffsetZ, float)
TEXTMESH_SETTER(CharacterSize, m_CharacterSize, float)
TEXTMESH_SETTER(LineSpacing, m_LineSpacing, float)
TEXTMESH_SETTER(TabSize, m_TabSize, float)
TEXTMESH_SETTER(RichText, m_RichText, bool)
TEXTMESH_SETTER(Color, m_Color, ColorRGBA32)
#undef TEXTMESH_SETTER

void TextMesh::SetFont(PPtr<Font> font)
{
    // Comparing IDs avoids resolving either font. A null font is accepted, and GetFont then falls
    // back to the default.
    if (m_Font.GetInstanceID() == font.GetInstanceID())
        return;
    m_Font = font;
    ApplyToMesh();
}

void TextMesh::SetAlignment(int alignment)
{
    // The argument is narrowed before comparing, so it is checked as it would be stored: 65537
    // becomes 1 and causes no rebuild if the alignment is already 1.
    if (m_Alignment == int16_t(alignment))
        return;
    m_Alignment = int16_t(alignment);
    ApplyToMesh();
}

void TextMesh::SetAnchor(int anchor)
{
    if (m_Anchor == int16_t(anchor))
        return;
    m_Anchor = int16_t(anchor);
    ApplyToMesh();
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
IMPLEMENT_ENGINE_CLASS(TextMesh)
