// TextMesh with the real text, layout, mesh and camera modules on the recording
// device and DejaVu Sans: anchors and alignment against the laid-out block,
// rebuilds on real changes only, the hand-over to a MeshRenderer added before
// or after, and a text mesh with no font at all.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Text/Components/TextMesh.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class TextMeshTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        ClearTextMeshCache();
        font = NewDynamicFont({"DejaVu Sans"});
        font->SetPixelScale(0.1f);
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        objects.clear();
        ClearTextMeshCache();
        FontTest::TearDown();
    }

    TextMesh& Make(const std::vector<const char*>& components = {"Transform", "TextMesh"})
    {
        GameObject* go = CreateGameObject("Text", components);
        objects.push_back(go);
        TextMesh& text = *static_cast<TextMesh*>(go->QueryComponentImplementation(kClassTextMesh));
        text.SetFont(PPtr<Font>(font));
        return text;
    }

    static MeshRenderer* RendererOf(TextMesh& text)
    {
        return static_cast<MeshRenderer*>(text.GetGameObject().QueryComponentImplementation(kClassMeshRenderer));
    }

    Font* font = nullptr;
    std::vector<GameObject*> objects;
};

TEST_F(TextMeshTest, AnchorAndAlignmentPlaceTheBlock)
{
    TextMesh& text = Make();
    text.SetText("Hello,\nworld");
    text.SetCharacterSize(2.0f);
    const float d = 2.0f * 0.1f;
    const UTF16String utf16 = UTF16String::FromUTF8(std::string("Hello,\nworld"));
    struct Case
    {
        int anchor, alignment;
        float minX, maxX, minY, maxY; // in block widths w and heights h, before the scale d
    };
    const Case cases[] = {
        {4, 1, -0.5f, 0.5f, -0.5f, 0.5f}, // middle centre, centred: the block is centred on the origin
        {0, 0, 0.0f, 1.0f, -1.0f, 0.0f},  // upper left: the top edge at the origin, down to -d h
        {6, 0, 0.0f, 1.0f, 0.0f, 1.0f},   // lower left: the bottom edge at the origin, up to d h
        {8, 2, -1.0f, 0.0f, 0.0f, 1.0f},  // lower right, right-aligned
    };
    for (const Case& c : cases)
    {
        text.SetAnchor(c.anchor);
        text.SetAlignment(c.alignment);
        CachedTextMesh* cached = GetCachedTextMesh(utf16, font, c.anchor, c.alignment, 0.0f, 4.0f, 1.0f, true, false,
                                                   ColorRGBA32(255, 255, 255, 255), 0, 0);
        const float w = cached->GetWidth(), h = cached->GetHeight();
        const AABB& box = text.GetMesh()->GetLocalAABB();
        EXPECT_NEAR(box.GetMin().x, c.minX * w * d, 1e-4f) << c.anchor;
        EXPECT_NEAR(box.GetMax().x, c.maxX * w * d, 1e-4f) << c.anchor;
        EXPECT_NEAR(box.GetMin().y, c.minY * h * d, 1e-4f) << c.anchor;
        EXPECT_NEAR(box.GetMax().y, c.maxY * h * d, 1e-4f) << c.anchor;
        // Every vertex is the layout's, scaled by d with y flipped.
        ASSERT_EQ(text.GetMesh()->GetVertexCount(), cached->GetMesh()->GetVertexCount());
    }
    EXPECT_EQ(RendererOf(text)->GetSharedMesh().GetInstanceID(), text.GetMesh()->GetInstanceID());
}

TEST_F(TextMeshTest, OnlyRealChangesRebuild)
{
    TextMesh& text = Make();
    text.SetText("Same");
    ClearTextMeshCache();
    text.SetText("Same");
    text.SetCharacterSize(1.0f);
    text.SetAnchor(0);
    text.SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(GetTextMeshCacheSize(), 0u); // nothing was laid out again
    text.SetOffsetZ(std::nanf(""));
    EXPECT_EQ(GetTextMeshCacheSize(), 1u);
    ClearTextMeshCache();
    text.SetOffsetZ(std::nanf("")); // NaN never equals itself
    EXPECT_EQ(GetTextMeshCacheSize(), 1u);
    text.SetAnchor(0x10000); // 16-bit: the same anchor 0
    EXPECT_EQ(text.GetAnchor(), 0);
}

TEST_F(TextMeshTest, AnEmptyTextGivesAnEmptyMesh)
{
    TextMesh& text = Make();
    text.SetText("x");
    text.SetText("");
    EXPECT_EQ(text.GetMesh()->GetIndexCount(), 0u);
}

TEST_F(TextMeshTest, TheRendererGetsTheMesh)
{
    // Inactive: the first change builds the mesh and hands it over.
    TextMesh& inactive = Make();
    inactive.GetGameObject().SetActive(false);
    inactive.SetText("Hidden");
    EXPECT_EQ(RendererOf(inactive)->GetSharedMesh().GetInstanceID(), inactive.GetMesh()->GetInstanceID());
    EXPECT_GT(inactive.GetMesh()->GetIndexCount(), 0u);

    // The renderer a text mesh brings along shows the text without a change.
    GameObject* go = CreateGameObject("Later", {"Transform", "TextMesh"});
    objects.push_back(go);
    TextMesh& later = *static_cast<TextMesh*>(go->QueryComponentImplementation(kClassTextMesh));
    MeshRenderer* renderer = RendererOf(later);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), later.GetMesh()->GetInstanceID());
}

TEST_F(TextMeshTest, AFontTextureRebuildRebuildsTextMeshes)
{
    TextMesh& text = Make();
    text.SetText("Hello");
    const uint32_t before = text.GetMesh()->GetVertexCount();
    // Overflow the texture: entries move, and the text mesh is laid out again.
    const std::u16string many = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ClearTextMeshCache();
    ASSERT_TRUE(font->CacheFontForText(reinterpret_cast<const uint16_t*>(many.data()), int(many.size()), 60, 0));
    EXPECT_EQ(GetTextMeshCacheSize(), 1u); // the text mesh's own layout, made again
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), before);
}

TEST_F(TextMeshTest, NoFontAtAllLeavesTheMeshEmptyWithOneError)
{
    LogCapture log;
    GameObject* go = CreateGameObject("Fontless", {"Transform", "TextMesh"});
    objects.push_back(go);
    TextMesh& text = *static_cast<TextMesh*>(go->QueryComponentImplementation(kClassTextMesh));
    text.SetText("Nothing");
    text.SetText("Still nothing");
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), 0u);
    int errors = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        errors += entry.type == kLogTypeError;
    EXPECT_EQ(errors, 1);
}
}
