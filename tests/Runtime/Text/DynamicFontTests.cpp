// Dynamic fonts on the recording device with DejaVu Sans: glyph requests and
// their keys, texels against FreeType's own bitmaps, the packer's corners,
// blocks and transposed glyphs, growth to the size limit, rebuilds keeping the
// frame's glyphs (rendered once per frame while nothing they depend on
// changed), characters no face has, and the CPU-image upload path.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Asks a dynamic font for characters and compares the texels on a mirroring device with bitmaps
// FreeType makes from the same face. The comparison runs over all entries of the font, so it can
// follow any mix of packing, growth and rebuilds. Two counters, fed by the layout and text mesh
// hooks, tell whether a rebuild took place. Tests set the global frame counter by hand, because
// the frame a glyph was last used in decides whether a rebuild keeps it.
const char kTooLarge[] =
    "Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
    "single texture. Try using less text or a smaller font size.";

// At namespace scope because the hooks that count are lambdas without captures. SetUp zeroes both,
// as they outlive a test.
int g_LayoutClears = 0;
int g_MeshRebuilds = 0;

class DynamicFontTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        g_LayoutClears = g_MeshRebuilds = 0;
        // Only the one hook each that a rebuild calls is given; the other members keep their
        // defaults.
        FontTextLayoutHooksSlot().Fill({.clearTextLayoutCache = [] { ++g_LayoutClears; }});
        FontTextMeshHooksSlot().Fill({.rebuildAllTextMeshes = [] { ++g_MeshRebuilds; }});
    }
    void TearDown() override
    {
        // Emptied before the base fixture goes, so that nothing done while it tears down is
        // counted or reaches these lambdas.
        FontTextLayoutHooksSlot().Clear();
        FontTextMeshHooksSlot().Clear();
        FontTest::TearDown();
    }

    // Every entry's texels equal FreeType's bitmap of its character.
    void ExpectGlyphsMatchFreeType(Font* font, int loadFlags = FT_LOAD_NO_HINTING)
    {
        ReferenceFace face(DejaVuSansPath());
        for (const CharacterInfo& info : font->GetCharacterRects())
        {
            // An entry of size 0 stands for the font's own size, which the reference face has to
            // be told outright.
            const int size = info.size == 0 ? font->GetFontSize() : info.size;
            const ReferenceGlyph glyph = face.Render(uint32_t(info.index), size, loadFlags);
            int w = 0, h = 0;
            const std::vector<uint8_t> stored = StoredGlyph(font, info, w, h);
            // A flipped glyph is stored with its sides exchanged: one of 8 x 2 pixels takes 2 x 8
            // texels. The reference bitmap is turned the same way before the texels are compared.
            EXPECT_EQ(w, info.flipped ? glyph.rows : glyph.width) << char(info.index);
            EXPECT_EQ(h, info.flipped ? glyph.width : glyph.rows) << char(info.index);
            EXPECT_EQ(stored, AsStored(glyph, info.flipped)) << "glyph " << info.index;
            // The advance is that of the unpadded, unturned glyph, since neither storage nor
            // padding may shift the text.
            EXPECT_EQ(info.width, glyph.advance);
            // A blank such as the space has an entry and an advance but no bitmap, so its quad is
            // not compared.
            if (glyph.width > 0)
            {
                const float pad = float(font->GetCharacterPadding());
                // The quad starts at its top edge and has a negative height. Padding of 2 moves
                // the corner by 2 to the left and up and adds 4 to both sides.
                EXPECT_EQ(info.vert, Rectf(float(glyph.left) - pad, float(glyph.top) + pad, float(glyph.width) + 2 * pad,
                                           -float(glyph.rows) - 2 * pad));
            }
        }
    }
};

TEST_F(DynamicFontTest, HelloMakesOneEntryPerCharacterWithFreeTypesTexels)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    EXPECT_FALSE(font->HasCharacterInTexture('H', 0, 0));
    ASSERT_TRUE(Request(font, u"Hello"));
    // Five letters, four entries: the two l share one.
    EXPECT_EQ(font->GetCharacterRects().size(), 4u);
    EXPECT_TRUE(font->HasCharacterInTexture('H', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('H', 16, 0)); // the font's own size is no size
    EXPECT_FALSE(font->HasCharacterInTexture('H', 20, 0));
    ExpectGlyphsMatchFreeType(font);

    ASSERT_TRUE(Request(font, u"Hello, world"));
    ASSERT_TRUE(Request(font, u"Hello, world", 30, kFontStyleNormal));
    // H, e, l, o, comma, space, w, r and d are nine characters. Four were there already, and size
    // 30 brings nine keys of its own.
    EXPECT_EQ(font->GetCharacterRects().size(), 9u + 9u); // ' ' has an entry too
    ExpectGlyphsMatchFreeType(font);
    EXPECT_EQ(g_LayoutClears, 0);
}

// The glyphs were uploaded piece by piece to the device, and the CPU image holds none of them. A
// reload that deleted the texture or uploaded that image would blank the text.
TEST_F(DynamicFontTest, ADeviceReloadKeepsTheGlyphTexels)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    ASSERT_TRUE(Request(font, u"Hello"));
    const TextureID id = font->GetTexture()->GetTextureID();
    // The reload a device reset makes: neither a delete nor the CPU image's zeros.
    mirror->calls.clear();
    Texture::ReloadAllTextures(true, true, false);
    EXPECT_EQ(mirror->Count("DeleteTexture"), 0);
    EXPECT_EQ(mirror->Count("UploadTexture2D"), 0);
    EXPECT_EQ(font->GetTexture()->GetTextureID(), id);
    ExpectGlyphsMatchFreeType(font);
}

TEST_F(DynamicFontTest, RequestKeysCountOnce)
{
    // The steps run on one font one after the other, so entries is the running total and not what
    // the step adds.
    struct Step
    {
        std::u16string text;
        int size;
        size_t entries; // after the step
    };
    const std::vector<Step> steps = {
        {u"aaa", 0, 1},    // three equal letters
        {u"a", 16, 1},     // the font's own size counts as no size
        {u"a", 20, 2},     // another size is another key
        {u"a", 0, 2},      //
        {u"\n\t\r", 0, 2}, // below 32: nothing
        {u"", 0, 2},
    };
    Font* font = NewDynamicFont({"DejaVu Sans"});
    for (const Step& step : steps)
    {
        EXPECT_TRUE(Request(font, step.text, step.size));
        EXPECT_EQ(font->GetCharacterRects().size(), step.entries);
    }
    // 32 is the first character that counts; the control characters below it are refused.
    EXPECT_TRUE(font->HasCharacter(' '));
    EXPECT_FALSE(font->HasCharacter(31));
}

TEST_F(DynamicFontTest, FirstGlyphLeavesTwoCorners)
{
    // Find a character that DejaVu Sans draws 10 wide and 12 high.
    ReferenceFace face(DejaVuSansPath());
    int found = 0, foundSize = 0;
    // Searches sizes and characters until one fits, so the test does not depend on one letter's
    // shape. 0 can mean not found because the codes start at 33.
    for (int size = 8; size <= 24 && found == 0; ++size)
        for (int c = 33; c < 127 && found == 0; ++c)
        {
            const ReferenceGlyph glyph = face.Render(uint32_t(c), size);
            // Higher than wide, so the glyph is stored upright and the numbers below need no
            // exchange.
            if (glyph.width == 10 && glyph.rows == 12)
                found = c, foundSize = size;
        }
    ASSERT_NE(found, 0);
    Font* font = NewDynamicFont({"DejaVu Sans"});
    ASSERT_TRUE(Request(font, std::u16string(1, char16_t(found)), foundSize));
    const std::set<PackingCorner>& corners = font->GetPackingCorners();
    std::vector<std::pair<int, int>> list;
    for (const PackingCorner& c : corners)
        list.emplace_back(c.x, c.y);
    // The glyph sits at (0, 0). Both corners keep one texel clear of it: 10 + 1 to the right and
    // 12 + 1 below.
    EXPECT_EQ(list, (std::vector<std::pair<int, int>>{{11, 0}, {0, 13}}));
    const CharacterInfo& info = font->GetCharacterRects()[0];
    // The rectangle starts at the glyph's lower edge, 12 texels down, and its negative height
    // leads back to 0.
    EXPECT_EQ(info.uv, Rectf(0.0f, 12.0f / 256.0f, 10.0f / 256.0f, -12.0f / 256.0f));
}

TEST_F(DynamicFontTest, WideGlyphsAreStoredTransposed)
{
    ReferenceFace face(DejaVuSansPath());
    const ReferenceGlyph underscore = face.Render('_', 16);
    // The premise of the test: a glyph wider than high is the kind that gets turned.
    ASSERT_GT(underscore.width, underscore.rows);
    Font* font = NewDynamicFont({"DejaVu Sans"});
    ASSERT_TRUE(Request(font, u"_"));
    const CharacterInfo& info = font->GetCharacterRects()[0];
    EXPECT_TRUE(info.flipped);
    int w = 0, h = 0;
    StoredGlyph(font, info, w, h);
    EXPECT_EQ(w, underscore.rows);
    EXPECT_EQ(h, underscore.width);
    ExpectGlyphsMatchFreeType(font);
}

TEST_F(DynamicFontTest, PaddingWidensTheBoxAndTheQuad)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    // Set before any glyph is packed, since boxes already placed would have been measured without
    // it.
    font->SetCharacterPadding(2);
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_TRUE(Request(font, u"H"));
    ReferenceFace face(DejaVuSansPath());
    const ReferenceGlyph h = face.Render('H', 16);
    const CharacterInfo& info = font->GetCharacterRects()[0];
    EXPECT_EQ(info.vert, Rectf(float(h.left - 2), float(h.top + 2), float(h.width + 4), -float(h.rows + 4)));
    // The texture box grows with the quad, 2 texels on each side, so texels and screen pixels stay
    // one to one.
    EXPECT_EQ(info.uv.width, float(h.width + 4) / 256.0f);
    ExpectGlyphsMatchFreeType(font);
}

TEST_F(DynamicFontTest, FullBlocksMoveToTheNextBlockOrigin)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}); // size 16: blocks of 128 in 256 x 256
    EXPECT_EQ(font->GetBlockSize(), 128);
    std::vector<std::pair<int, int>> blockStarts;
    int block = 0;
    // Adds letters one by one until the packer has moved on twice. Size 48 fills a block of 128
    // after a few of them.
    for (char16_t c = u'A'; c <= u'Z' && block < 2; ++c)
    {
        ASSERT_TRUE(Request(font, std::u16string(1, c), 48));
        if (font->GetBlockIndex() != block)
        {
            block = font->GetBlockIndex();
            // The letter just added is the last entry and the first in the new block, so its
            // corner is the block's origin.
            const CharacterInfo& info = font->GetCharacterRects().back();
            // uv.height is negative, so uv.y + uv.height is the upper edge. Times 256 it becomes
            // texels.
            blockStarts.emplace_back(int(std::lround(info.uv.x * 256)), int(std::lround((info.uv.y + info.uv.height) * 256)));
        }
    }
    // Blocks are taken row by row: from (0, 0) to the right, then down to the next row.
    EXPECT_EQ(blockStarts, (std::vector<std::pair<int, int>>{{128, 0}, {0, 128}}));
    EXPECT_EQ(g_LayoutClears, 0); // nothing was rebuilt
}

TEST_F(DynamicFontTest, EachNewGlyphIsOneSubUploadAcrossBlocks)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}); // blocks of 128 in 256 x 256
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRST";
    // Making the font may have uploaded already, so only the difference counts.
    const int before = mirror->subUploads;
    ASSERT_TRUE(Request(font, text, 40));
    ASSERT_EQ(g_LayoutClears, 0); // fitted without a rebuild
    std::set<int> blocks;
    for (const CharacterInfo& info : font->GetCharacterRects())
    {
        const int x = int(std::lround(info.uv.x * 256)), y = int(std::lround((info.uv.y + info.uv.height) * 256));
        // Numbers the four blocks: a glyph at (130, 5) is in block 1, one at (5, 130) in block 2.
        blocks.insert((y / 128) * 2 + x / 128);
    }
    // Makes sure the text really spans blocks; otherwise the upload count would say nothing about
    // crossing them.
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(mirror->subUploads - before, int(text.size()));
    ExpectGlyphsMatchFreeType(font);

    // Asking again uploads nothing; a glyph placed alone goes up at once.
    const int again = mirror->subUploads;
    ASSERT_TRUE(Request(font, text, 40));
    EXPECT_EQ(mirror->subUploads, again);
    ASSERT_TRUE(font->AddCharacterToTexture('Z', 40, 0));
    // Placed directly, without a request around it, the glyph must still reach the device by
    // itself.
    EXPECT_EQ(mirror->subUploads - again, 1);
    ExpectGlyphsMatchFreeType(font);
}

// GrowTexture only records the next size, and ResetCachedTexture makes the texture at that size.
// The test walks through all the steps up to the limit and then one beyond it.
TEST_F(DynamicFontTest, TextureGrowthSteps)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    EXPECT_EQ(font->GetBlockSize(), 128);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 8; ++i)
    {
        font->GrowTexture(i == 0 ? 64 : 0);
        sizes.emplace_back(font->GetTextureWidth(), font->GetTextureHeight());
        if (i == 0)
        {
            EXPECT_EQ(font->GetBlockSize(), 256); // four times 64, limited by the width
        }
    }
    // A square texture doubles its height, any other doubles its width to become square: 256 x
    // 256, 256 x 512, 512 x 512.
    const std::vector<std::pair<int, int>> expected = {{256, 512},   {512, 512},   {512, 1024},  {1024, 1024},
                                                       {1024, 2048}, {2048, 2048}, {2048, 4096}, {4096, 4096}};
    EXPECT_EQ(sizes, expected);
    EXPECT_TRUE(font->ResetCachedTexture());
    EXPECT_EQ(font->GetTexture()->GetDataWidth(), 4096);

    // Past the limit: the error, no entries, the limit recorded, and no glyph is
    // placed before a reset made the texture at that size.
    ASSERT_TRUE(Request(font, u"A"));
    // The ninth step, from 4096 x 4096, goes past the limit, which shows only at the reset.
    font->GrowTexture(0);
    LogCapture log;
    EXPECT_FALSE(font->ResetCachedTexture());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, kTooLarge);
    EXPECT_TRUE(font->GetCharacterRects().empty());
    // The failed reset sets the recorded size back to the limit. That is why the second reset
    // succeeds and glyphs can be placed again.
    EXPECT_EQ(font->GetTextureWidth(), 4096);
    EXPECT_EQ(font->GetTextureHeight(), 4096);
    EXPECT_FALSE(font->AddCharacterToTexture('A', 16, 0));
    EXPECT_TRUE(font->ResetCachedTexture());
    EXPECT_TRUE(font->AddCharacterToTexture('A', 16, 0));
}

TEST_F(DynamicFontTest, ATextTooLargeForTheLimitFailsWithTheError)
{
    // Lowered before the font is made, so growth from 256 ends after two steps at 512 x 512.
    GetGraphicsCaps().maxTextureSize = 512;
    Font* font = NewDynamicFont({"DejaVu Sans"});
    LogCapture log;
    EXPECT_FALSE(Request(font, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 120));
    // One error for the whole request, however many sizes were tried on the way.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, kTooLarge);
    EXPECT_TRUE(font->GetCharacterRects().empty());
    EXPECT_EQ(font->GetTextureWidth(), 512);
    EXPECT_EQ(g_LayoutClears, 0); // nothing to tell: the request failed

    // Growth ends at 4096 x 4096 even on a device that takes more.
    GetGraphicsCaps().maxTextureSize = 8192;
    // A second font, since the first has met its limit at 512 already.
    Font* big = NewDynamicFont({"DejaVu Sans"});
    log.Clear();
    EXPECT_FALSE(Request(big, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 800));
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(big->GetTextureWidth(), 4096);
    EXPECT_EQ(big->GetTextureHeight(), 4096);
}

TEST_F(DynamicFontTest, ARebuildKeepsTheGlyphsOfThisFrame)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 64);
    // (text, size) of frame 5; those of the second row are used again in frame 6
    // before the rebuild and must survive it, in the quick table and by key.
    const std::vector<std::pair<std::u16string, int>> earlier = {{u"AC", 0}, {u"B\u0416", 0}, {u"C", 20}};
    g_PlayerLoopFrameCount = 5;
    for (const auto& [text, size] : earlier)
        ASSERT_TRUE(Request(font, text, size));
    g_PlayerLoopFrameCount = 6;
    ASSERT_TRUE(Request(font, u"DEF"));
    ASSERT_TRUE(Request(font, u"B\u0416"));
    ASSERT_TRUE(Request(font, u"C", 20));
    const size_t before = font->GetCharacterRects().size();
    // 56 different characters. The last four repeat the first ones, so a rebuild in the middle of
    // the text must not add them twice.
    const std::u16string more = u"GHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789GHIJ";
    ASSERT_TRUE(Request(font, more));
    EXPECT_EQ(before, 8u); // the repeated requests added nothing
    EXPECT_EQ(g_LayoutClears, 1);
    EXPECT_EQ(g_MeshRebuilds, 1);
    std::set<std::pair<int, int>> keys;
    // insert reports false for a key already in the set, which catches an entry placed twice by
    // the rebuild.
    for (const CharacterInfo& info : font->GetCharacterRects())
        EXPECT_TRUE(keys.insert({info.index, info.size}).second) << "twice: " << info.index;
    // A and the C of size 0 are missing because frame 6 did not ask for them; the C of size 20
    // stays because it did.
    std::set<std::pair<int, int>> expected = {{'D', 0}, {'E', 0}, {'F', 0}, {'B', 0}, {0x416, 0}, {'C', 20}};
    for (char16_t c : more)
        expected.insert({c, 0});
    EXPECT_EQ(keys, expected);
    EXPECT_GT(font->GetTextureHeight(), 256);
    ExpectGlyphsMatchFreeType(font);
}

TEST_F(DynamicFontTest, ALongRequestStampsItsCharactersInEveryFrame)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    std::u16string text;
    // Long, with many repeats and two letters outside ASCII, so the number of entries is far below
    // the number of characters.
    while (text.size() < 600)
        text += u"Lorem ipsum \u0416\u0436 dolor sit amet ";
    const std::set<char16_t> distinct(text.begin(), text.end());
    for (int size : {0, 20})
    {
        SCOPED_TRACE(size);
        // Set back for the second size too, so that both passes go from frame 5 to frame 6.
        g_PlayerLoopFrameCount = 5;
        ASSERT_TRUE(Request(font, text, size));
        const size_t entries = font->GetCharacterRects().size();
        // A later frame stamps every entry again, and adds nothing.
        g_PlayerLoopFrameCount = 6;
        ASSERT_TRUE(Request(font, text, size));
        EXPECT_EQ(font->GetCharacterRects().size(), entries);
        // In the second pass the font still holds the entries of size 0 from the first. They are
        // left out, as this request does not use them.
        for (const CharacterInfo& info : font->GetCharacterRects())
            EXPECT_TRUE(info.size != size || info.lastUsedInFrame == 6) << info.index;
        // A reset in the same frame empties the font: the text is added anew.
        ASSERT_TRUE(font->ResetCachedTexture());
        ASSERT_TRUE(Request(font, text, size));
        // After the reset only this request's characters are there, one entry for each different
        // one.
        EXPECT_EQ(font->GetCharacterRects().size(), distinct.size());
    }
}

TEST_F(DynamicFontTest, AResetClearsEveryTexel)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    // The same size again, then larger ones (the texture made anew first).
    for (int grow : {0, 1, 2})
    {
        SCOPED_TRACE(grow);
        ASSERT_TRUE(Request(font, u"Hello, world"));
        const std::vector<uint8_t>& texels = TextureImage(font).texels;
        // The glyphs must have left something behind, or finding zeros after the reset would prove
        // nothing.
        ASSERT_NE(std::count(texels.begin(), texels.end(), 0), std::ptrdiff_t(texels.size()));
        for (int i = 0; i < grow; ++i)
            font->GrowTexture(16);
        ASSERT_TRUE(font->ResetCachedTexture());
        // Looked up again, because a grown texture may have brought a new image.
        const TexelMirrorDevice::Image& image = TextureImage(font);
        ASSERT_EQ(image.width * image.height, font->GetTextureWidth() * font->GetTextureHeight());
        EXPECT_EQ(std::count(image.texels.begin(), image.texels.end(), 0), std::ptrdiff_t(image.texels.size()));
    }
}

TEST_F(DynamicFontTest, ACharacterNoFaceHasIsNotRequestedAgain)
{
    // A failed search has to be remembered. Otherwise text with one missing character would
    // render, upload or rebuild in every frame.
    Font* font = NewDynamicFont({"DejaVu Sans"});
    // U+4E00 is in no DejaVu face, and no built-in font is loaded here.
    ASSERT_TRUE(Request(font, u"\u4E00A"));
    // Counted after the first request, in which the search and the upload of the A are allowed.
    const int uploads = mirror->subUploads;
    const size_t entries = font->GetCharacterRects().size();
    for (int frame = 0; frame < 100; ++frame)
    {
        ++g_PlayerLoopFrameCount;
        ASSERT_TRUE(Request(font, u"A\u4E00"));
    }
    EXPECT_EQ(mirror->subUploads, uploads);
    EXPECT_EQ(font->GetCharacterRects().size(), entries);
    EXPECT_LE(g_LayoutClears, 1);
    EXPECT_EQ(font->GetCharacterWidth(0x4E00), 0.0f); // an empty glyph

    // In the quick table's range too, where an empty glyph does not count as present.
    TempFontFolder empty({});
    // With an empty folder not even A has a face. The folder is shared by the fonts of the test,
    // so it is put back below.
    UseFolder(empty);
    Font* faceless = NewDynamicFont({"DejaVu Sans"});
    const int before100 = mirror->subUploads;
    for (int frame = 0; frame < 100; ++frame)
    {
        ++g_PlayerLoopFrameCount;
        ASSERT_TRUE(Request(faceless, u"A"));
    }
    EXPECT_EQ(mirror->subUploads, before100);
    // The empty entry is the memory of the failed search: it is there, yet the character is not
    // reported as being in the texture.
    EXPECT_EQ(faceless->GetCharacterRects().size(), 1u);
    EXPECT_FALSE(faceless->HasCharacterInTexture('A', 0, 0));
    EXPECT_LE(g_LayoutClears, 1);
    UseFolder(*fontFolder);

    // New names may bring a face: the character is tried again.
    font->SetFontNames({"DejaVu Sans", "Another"});
    // Taken after the names changed, so the one more entry below comes from the new attempt.
    const size_t before = font->GetCharacterRects().size();
    ASSERT_TRUE(Request(font, u"\u4E00"));
    EXPECT_EQ(font->GetCharacterRects().size(), before + 1);
}

TEST_F(DynamicFontTest, MonochromeModeGivesOnlyZeroAndFull)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    // Mode 2 renders without grey levels. The reference below has to load with the monochrome flag
    // as well, because that changes the shapes too.
    font->SetFontRenderingMode(2);
    ASSERT_TRUE(Request(font, u"Hello, world"));
    for (const CharacterInfo& info : font->GetCharacterRects())
    {
        int w, h;
        for (uint8_t v : StoredGlyph(font, info, w, h))
            ASSERT_TRUE(v == 0 || v == 255) << int(v);
    }
    ExpectGlyphsMatchFreeType(font, FT_LOAD_TARGET_MONO);
}

TEST_F(DynamicFontTest, HintingModesAndUnknownModes)
{
    Font* hinted = NewDynamicFont({"DejaVu Sans"});
    // Mode 1 uses the hints, which FreeType applies under its default flags.
    hinted->SetFontRenderingMode(1);
    ASSERT_TRUE(Request(hinted, u"Hello"));
    ExpectGlyphsMatchFreeType(hinted, FT_LOAD_DEFAULT);

    Font* unknown = NewDynamicFont({"DejaVu Sans"});
    // A mode outside the known ones logs an error and still renders, with the same unhinted result
    // as the default mode.
    unknown->SetFontRenderingMode(7);
    LogCapture log;
    ASSERT_TRUE(Request(unknown, u"H"));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries()[0].message, "Unknown font rendering mode.");
    ExpectGlyphsMatchFreeType(unknown);
}

TEST_F(DynamicFontTest, SizeZeroRendersAtTheFontsOwnSize)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 14);
    ASSERT_TRUE(Request(font, u"W"));
    ReferenceFace face(DejaVuSansPath());
    EXPECT_EQ(font->GetCharacterWidth('W'), face.Render('W', 14).advance);
    ExpectGlyphsMatchFreeType(font);
}

TEST_F(DynamicFontTest, FormatChangesRequestEverySizeAndStyle)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    // "a<size=30>b</size>c" with the two tags as changes.
    const std::u16string text = u"a<size=30>b</size>c";
    TextFormatChange open;
    // The a is character 0, the opening tag takes 1 to 9, the b is 10, the closing tag takes 11 to
    // 17 and the c is 18.
    open.start = 1;
    open.length = 9;
    open.size = 30;
    open.flags = kFormatSize;
    TextFormatChange close;
    close.start = 11;
    close.length = 7;
    // The closing change carries no size. It ends the 30 and returns to the size from before, so
    // the c is stored under size 0.
    close.flags = kFormatSize | kFormatClose;
    ASSERT_TRUE(font->CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, 0, {open, close}));
    EXPECT_NE(FindEntry(font, 'a'), nullptr);
    EXPECT_NE(FindEntry(font, 'b', 30), nullptr);
    // The b must be asked for at 30 only: an entry at the font's own size would waste room in the
    // texture.
    EXPECT_EQ(FindEntry(font, 'b'), nullptr);
    EXPECT_NE(FindEntry(font, 'c'), nullptr);
    EXPECT_EQ(FindEntry(font, '<'), nullptr); // the tags' characters are skipped
    EXPECT_EQ(font->GetCharacterRects().size(), 3u);
}

TEST_F(DynamicFontTest, WithoutSubUploadsGlyphsGoToTheCPUImage)
{
    // Set before the font is made, because the texture is readable from its creation or not at all
    // in this check.
    GetGraphicsCaps().noSubTextureUpload = true;
    Font* font = NewDynamicFont({"DejaVu Sans"});
    EXPECT_TRUE(font->GetTexture()->IsReadable());
    ASSERT_TRUE(Request(font, u"Hi"));
    EXPECT_EQ(mirror->subUploads, 0);
    // The whole image went up after the request: the mirror holds the glyphs.
    ExpectGlyphsMatchFreeType(font);
}

// Reads the bytes unchanged, hence binary mode. A file that cannot be opened gives an empty
// vector, which callers have to test for.
std::vector<char> ReadFontFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(DynamicFontTest, AFrameRendersEachGlyphOnceThroughItsRebuilds)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    std::u16string text;
    // 94 characters from ! to ~ and 64 Cyrillic ones make 158, so three sizes come to 474 entries.
    for (char16_t c = u'!'; c <= u'~'; ++c)
        text += c;
    for (char16_t c = u'\u0410'; c <= u'\u044F'; ++c)
        text += c;
    g_PlayerLoopFrameCount = 3;
    // 16 is the font's own size, so these entries are stored under size 0 and do not clash with 24
    // and 32.
    ASSERT_TRUE(Request(font, text, 16));
    ASSERT_TRUE(Request(font, text, 24));
    ASSERT_TRUE(Request(font, text, 32));
    EXPECT_GE(g_LayoutClears, 1); // the later sizes did not fit: rebuilt, and grown
    EXPECT_GT(font->GetTextureHeight(), 256);
    // Every key once in the texture, and rendered once: the rebuilds placed the
    // earlier sizes' glyphs again from the frame's store.
    EXPECT_EQ(font->GetCharacterRects().size(), 3 * text.size());
    // The store holds a glyph for each key. Its count would be higher if a rebuild had rendered
    // the earlier sizes again.
    EXPECT_EQ(font->GetFrameGlyphCount(), 3 * text.size());
    ExpectGlyphsMatchFreeType(font);

    // A later frame frees them, and keeps what it renders itself.
    ++g_PlayerLoopFrameCount;
    Font::ReleaseFrameGlyphsOfEarlierFrames();
    EXPECT_EQ(font->GetFrameGlyphCount(), 0u);
    ASSERT_TRUE(Request(font, u"A", 40));
    EXPECT_EQ(font->GetFrameGlyphCount(), 1u);
    ASSERT_TRUE(Request(font, u"A", 40));
    EXPECT_EQ(font->GetFrameGlyphCount(), 1u);
}

// Rendered glyphs are kept for the rest of the frame, so a setting that alters their look must
// make the kept ones useless. Each case changes a setting between two requests of one frame and
// compares the result with a font that had the setting from the start.
TEST_F(DynamicFontTest, ChangesOfWhatAGlyphDependsOnRenderItAnewInTheSameFrame)
{
    const std::vector<char> regular = ReadFontFile(DejaVuSansPath());
    const std::vector<char> bold = ReadFontFile(std::string(DejaVuDirectory()) + "/DejaVuSans-Bold.ttf");
    ASSERT_FALSE(regular.empty());
    ASSERT_FALSE(bold.empty());
    struct Case
    {
        const char* name;
        // Gives the embedded face case a first face to replace; the other cases need nothing here.
        std::function<void(Font*)> before; // the settings both fonts start with
        std::function<void(Font*)> change;
    };
    const auto none = [](Font*) {};
    const std::vector<Case> cases = {
        {"ascent", none, [](Font* f) { f->SetAscent(7.0f); }},
        {"default style", none, [](Font* f) { f->SetDefaultStyle(kFontStyleBold); }},
        {"hinted rendering", none, [](Font* f) { f->SetFontRenderingMode(1); }},
        {"monochrome rendering", none, [](Font* f) { f->SetFontRenderingMode(2); }},
        {"font names", none, [](Font* f) { f->SetSerializedFontNames({"DejaVu Sans Bold"}); }},
        {"embedded face",
         [&](Font* f) {
             f->SetFontData(regular);
             f->AwakeFromLoad(kDidLoadFromDisk);
         },
         [&](Font* f) {
             f->SetFontData(bold);
             f->AwakeFromLoad(kDidLoadFromDisk);
         }},
    };
    const std::u16string first = u"ABCabc";
    const std::u16string more = u"GHIJKLMNOPQRSTUVWXYZdefghijklmnopqrstuvwxyz0123456789";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Changed after the first request, then rebuilt in the same frame: the
        // first request's glyphs are placed again, and must not come from before.
        Font* changed = NewDynamicFont({"DejaVu Sans"}, 64);
        c.before(changed);
        // Each font starts in a frame of its own, so nothing kept for an earlier case can play a
        // part.
        ++g_PlayerLoopFrameCount;
        g_LayoutClears = 0;
        ASSERT_TRUE(Request(changed, first));
        c.change(changed);
        // Asked for again after the change, so that the first letters are in use when the rebuild
        // comes.
        ASSERT_TRUE(Request(changed, first));
        ASSERT_TRUE(Request(changed, more));
        EXPECT_EQ(g_LayoutClears, 1); // the rebuild happened

        Font* fresh = NewDynamicFont({"DejaVu Sans"}, 64);
        c.before(fresh);
        c.change(fresh);
        ++g_PlayerLoopFrameCount;
        ASSERT_TRUE(Request(fresh, first));
        // Looks pointless for a fresh font, but both fonts must see the same requests for their
        // packing to be comparable.
        ASSERT_TRUE(Request(fresh, first));
        ASSERT_TRUE(Request(fresh, more));

        const std::vector<CharacterInfo>& got = changed->GetCharacterRects();
        const std::vector<CharacterInfo>& want = fresh->GetCharacterRects();
        // Must stop the test on a mismatch, because the loop reads both lists by the same index.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE(got[i].index);
            EXPECT_EQ(got[i].index, want[i].index);
            // Equal places as well as equal texels: the changed font packs in the same order and
            // ends at the same texture size.
            EXPECT_EQ(got[i].uv, want[i].uv);
            EXPECT_EQ(got[i].vert, want[i].vert);
            EXPECT_EQ(got[i].width, want[i].width);
            EXPECT_EQ(got[i].flipped, want[i].flipped);
            int w = 0, h = 0, fw = 0, fh = 0;
            EXPECT_EQ(StoredGlyph(changed, got[i], w, h), StoredGlyph(fresh, want[i], fw, fh));
        }
    }
}

TEST_F(DynamicFontTest, TheFontSizeAndFallbacksCountForTheFramesGlyphs)
{
    // Size 0 renders at the font's size, whatever it is now.
    Font* font = NewDynamicFont({"DejaVu Sans"});
    ASSERT_TRUE(font->AddCharacterToTexture('W', 0, 0));
    // The key is still W at size 0 in the same frame, yet it now means 30 pixels. A glyph kept
    // from before would have the advance of size 16.
    font->SetFontSize(30);
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_TRUE(font->AddCharacterToTexture('W', 0, 0));
    ReferenceFace face(DejaVuSansPath());
    ASSERT_EQ(font->GetCharacterRects().size(), 1u);
    EXPECT_EQ(font->GetCharacterRects()[0].width, face.Render('W', 30).advance);

    // A character no face had finds one through a fallback given in the frame.
    TempFontFolder empty({});
    UseFolder(empty);
    Font* lender = NewDynamicFont({"Lender"});
    // The lender carries its face in its own data and so can draw even though the folder is empty.
    lender->SetFontData(ReadFontFile(DejaVuSansPath()));
    lender->AwakeFromLoad(kDidLoadFromDisk);
    Font* borrower = NewDynamicFont({"DejaVu Sans"});
    ASSERT_TRUE(Request(borrower, u"A"));
    ASSERT_NE(FindEntry(borrower, 'A'), nullptr);
    // An advance of 0 shows that the search failed and was remembered; the new fallback has to
    // undo that within the frame.
    EXPECT_EQ(FindEntry(borrower, 'A')->width, 0.0f);
    borrower->SetFallbackFonts({PPtr<Font>(lender)});
    ASSERT_TRUE(Request(borrower, u"A"));
    const CharacterInfo* added = nullptr;
    // Runs to the end and keeps the last match, since the empty entry of the first attempt may
    // still stand before the new one.
    for (const CharacterInfo& info : borrower->GetCharacterRects())
        if (info.index == 'A')
            added = &info;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->width, face.Render('A', 16).advance);
    UseFolder(*fontFolder);
}
}
