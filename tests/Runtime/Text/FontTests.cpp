// The font asset: character lookup of static fonts (start offset, case
// conversion, the quick and extended tables), the size and style rules, old
// pixel scales, the serialized form read back independently, and a dynamic
// font saved and loaded again.
#include <cstring>
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/LittleEndianReader.h"
#include "tests/Support/LogCapture.h"

namespace
{
// CountMessages compares whole strings, so this must match the logged message to the last
// character, the full stop included.
const char kOverrideError[] = "Font size and style overrides are only supported for dynamic fonts.";

// Builds a table entry whose uv.x repeats the width, so a test that reads a rectangle can tell
// which of two entries with the same index was picked. The index is stored in an unsigned field,
// so a negative argument such as -22 wraps to a value near the top of the range.
CharacterInfo Entry(int index, float width, int size = 0, int style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.width = width;
    info.size = size;
    info.style = style;
    info.uv = Rectf(width, 0, 1, 1);
    return info;
}

// Counts entries equal to the text, not entries that merely contain it; a message with a prefix or
// suffix adds nothing. The comparison yields 0 or 1, which is what gets summed.
int CountMessages(const LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        count += entry.message == text;
    return count;
}

TEST_F(FontTest, StartOffsetAndCaseConversionPickTheSlot)
{
    struct Case
    {
        int convertCase, startOffset, character, index;
    };
    // The offset is subtracted after the case conversion: 'A' with offset 32 gives 65 - 32 = 33,
    // and 10 gives -22. With a conversion mode set, 0xE9 (233) is expected as 233 - 256 = -23, and
    // offset 10 takes that to -33. Without conversion the code point stays whole, as 0x4E00 shows.
    const Case cases[] = {
        {0, 32, ' ', 0},  {0, 32, 'A', 33},  {0, 0, 'A', 65},    {1, 0, 'a', 'A'}, {1, 0, 'A', 'A'},       {2, 0, 'A', 'a'},
        {2, 0, 'z', 'z'}, {1, 0, 0xE9, -23}, {2, 10, 0xE9, -33}, {0, 32, 10, -22}, {0, 0, 0x4E00, 0x4E00},
    };
    Font* font = NewFont();
    for (const Case& c : cases)
    {
        // One font serves all the cases, so both settings are written before each lookup;
        // otherwise a case would run with values left by the one before it.
        font->SetConvertCase(c.convertCase);
        font->SetAsciiStartOffset(c.startOffset);
        EXPECT_EQ(font->CharacterToIndex(c.character), c.index) << c.character << " mode " << c.convertCase;
    }
}

TEST_F(FontTest, StaticTablesAnswerPresenceWidthAndRectangles)
{
    Font* font = NewFont();
    font->SetAsciiStartOffset(32);
    font->SetKerning(2.0f);
    // ' ' lands in quick slot 0; a character below the offset has a negative
    // index, which as unsigned is above 255 and goes to the extended table.
    font->SetCharacterRects({Entry(0, 5), Entry(33, 7), Entry(-22, 3), Entry(33, 9), Entry(400, 4), Entry(400, 6)});
    // Lookups are answered from tables built out of the entries, so the entries and the start
    // offset have to be in place before this call.
    font->AwakeFromLoad(kDidLoadFromDisk);

    EXPECT_TRUE(font->HasCharacterInTexture(' ', 0, 0));
    // Widths come back multiplied by the kerning factor: the entry's 5 times 2.0 is 10.
    EXPECT_EQ(font->GetCharacterWidth(' '), 10.0f);
    // 'A' maps to 65 - 32 = 33, which two entries claim with widths 7 and 9; the result 18 is 9
    // times 2.
    EXPECT_EQ(font->GetCharacterWidth('A'), 18.0f);       // the later quick entry wins
    EXPECT_EQ(font->GetCharacterWidth(10), 6.0f);         // extended, below the offset
    // 432 - 32 = 400 lies beyond the 256 quick slots. Of the widths 4 and 6 stored for it the
    // first is used, so duplicates resolve the opposite way to the quick table.
    EXPECT_EQ(font->GetCharacterWidth(432), 8.0f);        // the earlier extended entry wins
    EXPECT_FALSE(font->HasCharacterInTexture('B', 0, 0)); // empty quick slot
    EXPECT_TRUE(font->HasCharacter('A'));
    EXPECT_FALSE(font->HasCharacter('B'));
    Rectf uv, vert;
    // Starts as true so that the false expected below proves the call writes its outputs even for
    // a character without an entry.
    bool flipped = true;
    font->GetCharacterRenderInfo('B', 0, 0, uv, vert, flipped);
    EXPECT_EQ(uv, Rectf());
    EXPECT_FALSE(flipped);
    font->GetCharacterRenderInfo('A', 0, 0, uv, vert, flipped);
    // Entry copies the width into uv.x, so 9 names the second of the two entries for index 33.
    EXPECT_EQ(uv.x, 9.0f);
}

TEST_F(FontTest, AStaticFontIgnoresSizeAndStyleWithAnError)
{
    Font* font = NewFont();
    font->SetFontSize(12);
    font->SetCharacterRects({Entry('A', 5)});
    font->AwakeFromLoad(kDidLoadFromDisk);
    // Capturing starts after the font has loaded, so only messages from the calls below are
    // counted.
    LogCapture log;
    EXPECT_EQ(font->GetCharacterWidth('A', 12, 0), 5.0f); // the font's own size: no override
    EXPECT_EQ(CountMessages(log, kOverrideError), 0);
    EXPECT_EQ(font->GetCharacterWidth('A', 20, 0), 5.0f);
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 1));
    // One message for the size 20 request and one for the style 1 request. Both calls still
    // answered from the static entry, so the override is dropped and the lookup goes on.
    EXPECT_EQ(CountMessages(log, kOverrideError), 2);
    font->SetFontNames({"DejaVu Sans"});
    EXPECT_EQ(CountMessages(log, "Font.names can only be set for dynamic fonts."), 1);
    EXPECT_TRUE(font->GetFontNames().empty());
}

TEST_F(FontTest, LineSpacingScalesWithTheRequestedSize)
{
    Font* font = NewFont();
    font->SetLineSpacing(20.0f);
    // Without a font size there is nothing to scale against, so the spacing is returned unchanged
    // whatever size is asked for.
    EXPECT_EQ(font->GetLineSpacing(32), 20.0f); // no own size
    font->SetFontSize(16);
    EXPECT_EQ(font->GetLineSpacing(0), 20.0f);
    // 20 times 32 / 16 is 40; a requested size of 0, as in the line above, stands for the font's
    // own size. GetSizeForLineSpacing is the inverse: 40 times 16 / 20 is 32.
    EXPECT_EQ(font->GetLineSpacing(32), 40.0f);
    EXPECT_EQ(font->GetSizeForLineSpacing(40.0f), 32.0f);
}

TEST_F(FontTest, OldNegativePixelScaleConvertsOnLoad)
{
    Texture2D* texture = MakeTexture<Texture2D>();
    made.push_back(texture);
    // Width and height differ on purpose: a result scaled by 64 instead of 512 would show at once
    // in the rectangle's height.
    ASSERT_TRUE(texture->InitTexture(512, 64, kTexFormatAlpha8, 0, 1));
    Font* font = NewFont();
    font->SetTexture(PPtr<Texture>(texture));
    font->SetPixelScale(-1.0f);
    font->SetLineSpacing(0.25f);
    CharacterInfo a = Entry('A', 0.5f);
    // None of these numbers appears in the expected rectangle, so a vert that was kept instead of
    // recomputed would fail the check.
    a.vert = Rectf(3, 4, 5, 6);
    font->SetCharacterRects({a});
    font->AwakeFromLoad(kDidLoadFromDisk);
    // A negative scale marks metrics stored as fractions of the texture. Loading turns them into
    // pixels: width 0.5 becomes 256, spacing 0.25 becomes 128, and the 1 by 1 uv gives a vert of
    // 512 by -512. The scale itself becomes 1/512.
    EXPECT_EQ(font->GetPixelScale(), 1.0f / 512.0f);
    EXPECT_EQ(font->GetCharacterRects()[0].vert, Rectf(0, 0, 512, -512));
    EXPECT_EQ(font->GetCharacterRects()[0].width, 256.0f);
    EXPECT_EQ(font->GetLineSpacing(), 128.0f);
    Rectf uv, vert;
    bool flipped;
    font->GetCharacterRenderInfo('A', 0, 0, uv, vert, flipped); // the lookup was rebuilt after the conversion
    EXPECT_EQ(vert, Rectf(0, 0, 512, -512));

    Font* bare = NewFont();
    bare->SetPixelScale(-3.0f);
    bare->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(bare->GetPixelScale(), 1.0f); // no texture at all
}

TEST_F(FontTest, ADynamicFontWithoutNamesGetsArial)
{
    // The capture must exist before the font is made, because the message may be logged while the
    // font is being set up.
    LogCapture log;
    Font* font = NewDynamicFont({});
    EXPECT_EQ(font->GetFontNames(), std::vector<std::string>{"Arial"});
    EXPECT_EQ(CountMessages(log, "Font does not contain font names!"), 1);
}

// One line per node: depth, name, type, version, meta flag 1 where a node
// gets it (its children inherit it) and the align-after flag.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& lines, bool parentHidden = false)
{
    std::string line = std::string(size_t(depth) * 2, ' ') + node.m_Name + " " + node.m_Type;
    if (node.m_Version != 1)
        line += " v" + std::to_string(node.m_Version);
    const bool hidden = (node.m_MetaFlag & 1u) != 0;
    // Marks only the topmost node of a flagged run. The recursion hands down this node's own flag,
    // so below an unflagged node a flagged one is marked again.
    if (hidden && !parentHidden)
        line += " hidden";
    // Unlike the hidden mark, this one is printed on each node that carries the flag, whatever its
    // parent has.
    if (node.m_MetaFlag & kAlignBytesMetaFlag)
        line += " align";
    lines.push_back(line);
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, lines, hidden);
}

TEST_F(FontTest, TypeTree)
{
    TypeTree tree;
    BuildTypeTreeForObject(*NewFont(), tree, 0);
    std::vector<std::string> lines;
    Flatten(tree, 0, lines);
    // The order of these lines is also the byte order that the binary test below walks through, so
    // a field moved here has to move there as well.
    const std::vector<std::string> expected = {
        "Base Font v4",
        "  m_Name string hidden",
        "    Array Array align",
        "      size int",
        "      data char",
        "  m_AsciiStartOffset int",
        "  m_Kerning float",
        "  m_LineSpacing float",
        "  m_CharacterSpacing int",
        "  m_CharacterPadding int",
        "  m_ConvertCase int",
        "  m_DefaultMaterial PPtr<Material>",
        "    m_FileID int",
        "    m_PathID int",
        "  m_CharacterRects vector",
        "    Array Array",
        "      size int",
        "      data CharacterInfo v2",
        "        index unsigned int",
        "        uv Rectf v2",
        "          x float",
        "          y float",
        "          width float",
        "          height float",
        "        vert Rectf v2",
        "          x float",
        "          y float",
        "          width float",
        "          height float",
        "        width float",
        "        flipped bool align",
        "  m_Texture PPtr<Texture> hidden",
        "    m_FileID int",
        "    m_PathID int",
        "  m_KerningValues map hidden",
        "    Array Array",
        "      size int",
        "      data pair",
        "        first pair",
        "          first UInt16",
        "          second UInt16",
        "        second float",
        "  m_PixelScale float hidden align",
        "  m_FontData vector hidden align",
        "    Array Array",
        "      size int",
        "      data char",
        "  m_FontSize float hidden",
        "  m_Ascent float hidden",
        "  m_DefaultStyle unsigned int hidden",
        "  m_FontNames vector hidden",
        "    Array Array",
        "      size int",
        "      data string",
        "        Array Array align",
        "          size int",
        "          data char",
        "  m_FallbackFonts vector hidden align",
        "    Array Array",
        "      size int",
        "      data PPtr<Font>",
        "        m_FileID int",
        "        m_PathID int",
        "  m_FontRenderingMode int",
    };
    // Runs to the longer of the two lists and puts an empty string in place of a missing line, so
    // a lacking or surplus node fails with its line number instead of reading past the end.
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
        EXPECT_EQ(i < lines.size() ? lines[i] : "", i < expected.size() ? expected[i] : "") << "line " << i;
}

typedef LittleEndianReader Reader;

TEST_F(FontTest, BinaryFormOfAStaticFont)
{
    Font* font = NewFont();
    font->SetName("Pixel");
    font->SetAsciiStartOffset(32);
    font->SetFontSize(11);
    font->SetAscent(9.5f);
    font->SetDefaultStyle(2);
    font->SetFontRenderingMode(1);
    font->SetKerningValues({{'A', 'V', -1.5f}, {'T', 'o', -2.0f}});
    font->SetFontData({'a', 'b', 'c', 'd', 'e'});
    font->SetSerializedFontNames({"One", "Three"});
    CharacterInfo info = Entry(1, 6.0f);
    // Sums of powers of two, which a float holds exactly, so the values read back can be compared
    // with ==. Differing numbers and signs reveal swapped fields.
    info.uv = Rectf(0.25f, 0.5f, 0.125f, -0.0625f);
    info.vert = Rectf(1, -2, 6, -9);
    info.flipped = true;
    font->SetCharacterRects({info});
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*font, bytes, 0);

    // From here the bytes are read in type tree order without the engine's own reader, so an error
    // shared by its writer and reader cannot cancel out.
    Reader r{bytes};
    EXPECT_EQ(r.ReadString(), "Pixel");
    EXPECT_EQ(r.Read<int32_t>(), 32);
    EXPECT_EQ(r.Read<float>(), 1.0f);
    EXPECT_EQ(r.Read<float>(), 0.1f);
    EXPECT_EQ(r.Read<int32_t>(), 1); // spacing
    EXPECT_EQ(r.Read<int32_t>(), 0); // padding
    EXPECT_EQ(r.Read<int32_t>(), 0); // convert case
    // A reference is two four-byte integers, file ID and path ID; both are skipped.
    r.at += 8;                       // material reference
    ASSERT_EQ(r.Read<int32_t>(), 1);
    const size_t rectStart = r.at;
    EXPECT_EQ(r.Read<uint32_t>(), 1u);
    for (float v : {0.25f, 0.5f, 0.125f, -0.0625f, 1.0f, -2.0f, 6.0f, -9.0f, 6.0f})
        EXPECT_EQ(r.Read<float>(), v);
    EXPECT_EQ(r.Read<uint8_t>(), 1);
    r.Align();
    // Index 4 bytes, nine floats 36, the flag 1, and 3 of padding make 44.
    EXPECT_EQ(r.at - rectStart, 44u);
    r.at += 8; // texture reference
    ASSERT_EQ(r.Read<int32_t>(), 2);
    EXPECT_EQ(r.Read<uint16_t>(), 'A');
    EXPECT_EQ(r.Read<uint16_t>(), 'V');
    EXPECT_EQ(r.Read<float>(), -1.5f);
    // Steps over the second kerning entry: two 16-bit characters and a float.
    r.at += 8;
    EXPECT_EQ(r.Read<float>(), 0.1f); // pixel scale
    ASSERT_EQ(r.Read<int32_t>(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + r.at), 5), "abcde");
    r.at += 5;
    // Five data bytes end three short of a four-byte boundary, and the next field starts only
    // after the padding.
    r.Align();
    EXPECT_EQ(r.Read<float>(), 11.0f); // the size as a float
    EXPECT_EQ(r.Read<float>(), 9.5f);
    EXPECT_EQ(r.Read<uint32_t>(), 2u);
    ASSERT_EQ(r.Read<int32_t>(), 2);
    EXPECT_EQ(r.ReadString(), "One");
    EXPECT_EQ(r.ReadString(), "Three");
    EXPECT_EQ(r.Read<int32_t>(), 0); // no fallbacks
    EXPECT_EQ(r.Read<int32_t>(), 1); // rendering mode
    // Nothing may be left over; an extra field at the end of the data would show only here.
    EXPECT_EQ(r.at, bytes.size());

    // Read back: a static font keeps its entries and rebuilds both tables.
    Font* copy = NewFont();
    DeserializeObjectFromBytes(*copy, bytes, 0);
    copy->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(copy->GetCharacterRects().size(), 1u);
    // Start offset 32 plus the entry's index 1 gives character 33, so this needs the offset and
    // the entry both restored.
    EXPECT_TRUE(copy->HasCharacterInTexture(33, 0, 0));
    EXPECT_EQ(copy->GetFontSize(), 11);
    EXPECT_EQ(copy->GetKerningValues().size(), 2u);
    EXPECT_EQ(copy->GetFontNames(), (std::vector<std::string>{"One", "Three"}));
}

TEST_F(FontTest, ADynamicFontIsStoredAndLoadedWithoutEntries)
{
    Font* font = NewDynamicFont({"DejaVu Sans"});
    ASSERT_TRUE(Request(font, u"Hello"));
    // Guards the test's meaning: with no glyphs in the font, finding zero stored entries would
    // prove nothing.
    ASSERT_FALSE(font->GetCharacterRects().empty());
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*font, bytes, 0);
    Reader r{bytes};
    r.ReadString();
    // Six four-byte fields, from the start offset to the convert case, then the eight-byte
    // material reference; the entry count comes next.
    r.at += 6 * 4 + 8;
    EXPECT_EQ(r.Read<int32_t>(), 0); // no character rects written

    // Entries stored in a dynamic font's data are read and dropped: a static
    // font's bytes with the convert case patched to -2.
    Font* source = NewFont();
    source->SetCharacterRects({Entry('A', 5)});
    SerializeObjectToBytes(*source, bytes, 0);
    const int32_t dynamic = kDynamicFont;
    // The empty name takes only its four-byte length, and five fields of four bytes precede the
    // convert case, which puts it at byte 24. Changing the order of the fields or naming the font
    // would make this overwrite something else.
    std::memcpy(bytes.data() + 4 + 5 * 4, &dynamic, 4); // empty name, then the sixth field
    Font* copy = NewFont();
    DeserializeObjectFromBytes(*copy, bytes, 0);
    EXPECT_TRUE(copy->GetCharacterRects().empty());
    EXPECT_TRUE(copy->IsDynamic());
}
}
