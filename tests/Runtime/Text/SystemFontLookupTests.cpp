// The system font lookup on temporary font folders: which files are listed,
// the family index against fontconfig's own reading of the same files, the
// search order of names and styles, failed loads, embedded faces, and the iOS
// system font table.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include "Runtime/Text/FontFreeType.h"
#include "Runtime/Text/IOSSystemFontTable.h"
#include "tests/Runtime/Text/FontTestSupport.h"

namespace
{
// Checks how a font name and a style become a loaded face. The usual path lays out a temporary
// folder of fonts, points the lookup at it with UseFolder, builds the family index, and then
// queries the index or asks a face cache for a character. The order matters, because the index
// describes the folder in use when it was built. Styles are bit sets throughout, 1 for bold and 2
// for italic, and pair with a family name to form a FontFaceKey. Tests that own a bare face cache
// release its faces themselves. A second fixture sets global iOS version flags and puts them back
// afterwards.
class SystemFontLookupTest : public FontTest
{
protected:
    static std::string Dir(const char* name) { return std::string(DejaVuDirectory()) + "/" + name; }
    static std::string Liberation(const char* name) { return std::string("/usr/share/fonts/truetype/liberation2/") + name; }
    // Packs FreeType's style flags into the style number used in FontFaceKey, so a bold italic
    // face gives 1 | 2 = 3. The face must not be null.
    static int StyleOf(FontFaceHandle face)
    {
        FT_Face f = face;
        return ((f->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0) | ((f->style_flags & FT_STYLE_FLAG_ITALIC) ? 2 : 0);
    }
};

TEST_F(SystemFontLookupTest, FontFilesAreListedByExtensionAndName)
{
    TempFontFolder folder({{"b.ttf", DejaVuSansPath()},
                           {"X.TTF", DejaVuSansPath()},
                           {"a.otf", DejaVuSansPath()},
                           {"c.ttc", DejaVuSansPath()},
                           {"d.dfont", DejaVuSansPath()},
                           {".x.ttf", DejaVuSansPath()},
                           {"x.ttf~", DejaVuSansPath()},
                           {"e.ttf.tmp", DejaVuSansPath()},
                           {"notes.txt", DejaVuSansPath()},
                           {"f.woff", DejaVuSansPath()}});
    TempFontFolder second({{"z.ttf", DejaVuSansPath()}});
    // The folder in the middle does not exist; it must add nothing and must not keep the search
    // from reaching the last one.
    const std::string list = folder.path + ":/nonexistent/folder:" + second.path;
    setenv("NORVA_FONT_DIRECTORIES", list.c_str(), 1);
    std::vector<std::string> files;
    GetSystemFontFiles(files);
    // Within a folder the names come in byte order, so X.TTF precedes a.otf, and its upper-case
    // extension still counts. The hidden .x.ttf is left out, as are names where something follows
    // the font extension.
    const std::vector<std::string> expected = {folder.path + "/X.TTF", folder.path + "/a.otf",   folder.path + "/b.ttf",
                                               folder.path + "/c.ttc", folder.path + "/d.dfont", second.path + "/z.ttf"};
    EXPECT_EQ(files, expected);
}

// fontconfig's family, bold and italic for every face of a file.
std::vector<std::tuple<std::string, int, int>> FontconfigFaces(const std::string& path)
{
    // The path stands between single quotes, so it must not contain one itself. The doubled
    // backslash lets fc-query receive \n and end each face's record with a line break.
    const std::string command = "fc-query --format='%{index}|%{family[0]}|%{weight}|%{slant}\\n' '" + path + "'";
    std::vector<std::tuple<std::string, int, int>> faces;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return faces;
    char line[512];
    while (fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::stringstream in(line);
        std::string index, family, weight, slant;
        // The fields are read in the order of the format string. A line "0|DejaVu Serif|200|110"
        // gives style 1 | 2 = 3 and the tuple (DejaVu Serif, 0, 3). The line break left in the
        // slant does no harm, since std::stoi stops at it, but an empty field would make it throw.
        std::getline(in, index, '|');
        std::getline(in, family, '|');
        std::getline(in, weight, '|');
        std::getline(in, slant, '|');
        // fontconfig's bold is weight 200; its slants above 0 are italic or oblique.
        const int style = (std::stoi(weight) >= 200 ? 1 : 0) | (std::stoi(slant) > 0 ? 2 : 0);
        faces.emplace_back(family, std::stoi(index), style);
    }
    pclose(pipe);
    return faces;
}

TEST_F(SystemFontLookupTest, FamilyIndexAgreesWithFontconfig)
{
    // Each file holds one face, and no two share both family and style; the size check at the end
    // relies on this. A file added here must keep to it.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"DejaVuSans.ttf", DejaVuSansPath()},
        {"DejaVuSans-Bold.ttf", Dir("DejaVuSans-Bold.ttf")},
        {"DejaVuSans-Oblique.ttf", Dir("DejaVuSans-Oblique.ttf")},
        {"DejaVuSerif-BoldItalic.ttf", Dir("DejaVuSerif-BoldItalic.ttf")},
        {"DejaVuSansMono.ttf", Dir("DejaVuSansMono.ttf")},
        {"LiberationSans-Regular.ttf", Liberation("LiberationSans-Regular.ttf")},
        {"LiberationSans-BoldItalic.ttf", Liberation("LiberationSans-BoldItalic.ttf")},
    };
    TempFontFolder folder(links);
    UseFolder(folder);
    BuildSystemFontFamilyIndex();
    const SystemFontFamilyIndex* index = GetSystemFontFamilyIndex();
    ASSERT_NE(index, nullptr);
    // Collects fontconfig's keys while checking that each one leads to the right file and face
    // number in the index. The second set, taken from the index, then shows that it holds no key
    // fontconfig does not report.
    std::set<std::pair<std::string, int>> fromFontconfig;
    for (const auto& [name, target] : links)
        for (const auto& [family, face, style] : FontconfigFaces(folder.path + "/" + name))
        {
            fromFontconfig.emplace(family, style);
            auto entry = index->find(FontFaceKey(family, style));
            // Must be an ASSERT, because the next line dereferences the iterator.
            ASSERT_NE(entry, index->end()) << family << " " << style;
            EXPECT_EQ(entry->second, std::make_pair(folder.path + "/" + name, face));
        }
    std::set<std::pair<std::string, int>> fromIndex;
    for (const auto& [key, value] : *index)
        fromIndex.insert(key);
    EXPECT_EQ(fromIndex, fromFontconfig);
    // Set equality alone would not notice two files falling together under one key in both
    // readings; the count does.
    EXPECT_EQ(fromIndex.size(), links.size());
}

TEST_F(SystemFontLookupTest, TheStandardStyleNameTakesTheKeyFromEarlierFaces)
{
    // ExtraLight, Book and Condensed are regular faces of "DejaVu Sans"; none is
    // named "Regular", so the first file wins.
    TempFontFolder folder({{"a-ExtraLight.ttf", Dir("DejaVuSans-ExtraLight.ttf")},
                           {"b-Book.ttf", DejaVuSansPath()},
                           {"c-Condensed.ttf", Dir("DejaVuSansCondensed.ttf")}});
    // The prefixes a-, b- and c- fix the order in which the files are listed, and so which face
    // counts as earlier.
    UseFolder(folder);
    BuildSystemFontFamilyIndex();
    EXPECT_EQ(GetSystemFontFamilyIndex()->at(FontFaceKey("DejaVu Sans", 0)).first, folder.path + "/a-ExtraLight.ttf");

    // A later face named "Regular" replaces the earlier one; an earlier one stays.
    TempFontFolder liberation({{"a-Italic.ttf", Liberation("LiberationSans-Italic.ttf")},
                               {"b-Regular.ttf", Liberation("LiberationSans-Regular.ttf")},
                               {"c-Bold.ttf", Liberation("LiberationSans-Bold.ttf")}});
    UseFolder(liberation);
    BuildSystemFontFamilyIndex();
    EXPECT_EQ(GetSystemFontFamilyIndex()->at(FontFaceKey("Liberation Sans", 0)).first, liberation.path + "/b-Regular.ttf");
    // The italic file has style 2 to itself, so the regular file listed after it takes key 0 and
    // leaves this one alone.
    EXPECT_EQ(GetSystemFontFamilyIndex()->at(FontFaceKey("Liberation Sans", 2)).first, liberation.path + "/a-Italic.ttf");
}

TEST_F(SystemFontLookupTest, NamesAreTriedAsWrittenThenWithTheirStyleWords)
{
    FontFaceCache cache;
    const std::vector<PPtr<Font>> none;
    // "DejaVu Sans Bold" is no family: tried unchanged, then as "DejaVu Sans" bold.
    FontFaceHandle face = FindFontFaceForCharacter(cache, {"DejaVu Sans Bold"}, none, 0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(StyleOf(face), 1);
    // The unchanged name leaves no entry behind. The one entry has style 1 although style 0 was
    // asked for: the word "Bold" moved from the name into the key.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.begin()->first, FontFaceKey("DejaVu Sans", 1));

    // Family names match exactly.
    for (const char* name : {"dejavu sans", "DejaVu Sans ", "DejaVu"})
        EXPECT_EQ(FindFontFaceForCharacter(cache, {name}, none, 0, 'A'), nullptr) << name;

    // Bold asked of a family without a bold face: the regular face answers.
    TempFontFolder regularOnly({{"DejaVuSans.ttf", DejaVuSansPath()}});
    UseFolder(regularOnly);
    // A new cache, so that the bold face already held by the first one cannot answer this request.
    FontFaceCache second;
    face = FindFontFaceForCharacter(second, {"DejaVu Sans"}, none, 1, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(StyleOf(face), 0);

    // A face without the character is passed over for the next name.
    TempFontFolder both({{"DejaVuSans.ttf", DejaVuSansPath()}, {"Liberation.ttf", Liberation("LiberationSans-Regular.ttf")}});
    UseFolder(both);
    FontFaceCache third;
    // Liberation Sans comes first and is present in the folder, so getting DejaVu Sans shows that
    // the search goes on past a face that was found but lacks the character.
    face = FindFontFaceForCharacter(third, {"Liberation Sans", "DejaVu Sans"}, none, 0, 0x2200); // for all: DejaVu only
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(FT_Face(face)->family_name, "DejaVu Sans");
    // The caches hold plain FreeType handles, which nothing frees when the maps go away. Null
    // entries stand for failed loads and are skipped. The faces returned above are these same
    // handles, so they must not be released separately.
    for (auto& entry : cache)
        if (entry.second)
            FT_Done_Face(entry.second);
    for (FontFaceCache* c : {&second, &third})
        for (auto& entry : *c)
            if (entry.second)
                FT_Done_Face(entry.second);
}

TEST_F(SystemFontLookupTest, AFailedLoadIsRecordedAndNotRetried)
{
    TempFontFolder folder({{"DejaVuSans.ttf", DejaVuSansPath()}});
    UseFolder(folder);
    BuildSystemFontFamilyIndex();
    // The file has to go after the index is built. Removed earlier, its name would not be indexed,
    // and this would become the unknown-key case below.
    std::filesystem::remove(folder.path + "/DejaVuSans.ttf"); // indexed, then gone
    FontFaceCache cache;
    EXPECT_EQ(GetFontFace(cache, FontFaceKey("DejaVu Sans", 0), {}), nullptr);
    // The count is asserted first because at() throws on a missing key. A present key with a null
    // face is the record of the failure.
    ASSERT_EQ(cache.count(FontFaceKey("DejaVu Sans", 0)), 1u);
    EXPECT_EQ(cache.at(FontFaceKey("DejaVu Sans", 0)), nullptr);
    // A key the index does not have leaves the cache as it was.
    EXPECT_EQ(GetFontFace(cache, FontFaceKey("Nothing", 0), {}), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(SystemFontLookupTest, FallbackFontsLendTheirLoadedFaces)
{
    // With no system fonts to find, the lender's embedded face is the one source the borrower's
    // glyph can come from.
    TempFontFolder empty({});
    UseFolder(empty);
    Font* lender = NewDynamicFont({"Lender"});
    std::ifstream file(DejaVuSansPath(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    lender->SetFontData(bytes);
    lender->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(lender->GetFontNames().front(), "DejaVu Sans");

    // The borrower asks for the family name read from the lender's bytes, not for "Lender",
    // because faces are cached under their family.
    Font* borrower = NewDynamicFont({"DejaVu Sans"});
    borrower->SetFallbackFonts({PPtr<Font>(lender)});
    EXPECT_TRUE(Request(borrower, u"A"));
    ASSERT_NE(FindEntry(borrower, 'A'), nullptr);
    EXPECT_GT(FindEntry(borrower, 'A')->width, 0.0f);
    EXPECT_TRUE(borrower->GetFaceCache().empty()); // the lender's face was read, not copied
}

// Renames every family record of the font's name table, so that FreeType finds none.
std::vector<char> WithoutFamilyNames(std::vector<char> font)
{
    // Font files store their numbers big-endian, so the bytes are joined by hand: 0x01 0x02 gives
    // 0x0102 on any machine.
    auto u16 = [&](size_t at) { return (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]); };
    auto u32 = [&](size_t at) { return (uint32_t(u16(at)) << 16) | uint32_t(u16(at + 2)); };
    const int tables = u16(4);
    for (int t = 0; t < tables; ++t)
    {
        // The table directory follows a 12-byte header and has 16 bytes per record, so the record
        // for t = 2 starts at 44. Its tag comes first, and the table's offset from the start of
        // the file is at +8.
        const size_t record = 12 + size_t(t) * 16;
        if (std::string(&font[record], 4) != "name")
            continue;
        const size_t name = u32(record + 8);
        const int count = u16(name + 2);
        for (int i = 0; i < count; ++i)
        {
            // The name table has a 6-byte header with the record count at +2, then 12-byte records
            // with the name ID at +6.
            const size_t entry = name + 6 + size_t(i) * 12;
            const int nameID = u16(entry + 6);
            // IDs 1, 16 and 21 are the family, typographic family and WWS family names. Their high
            // byte is 0, so changing the low byte is enough to make the ID 200. No length changes,
            // so all offsets stay valid.
            if (nameID == 1 || nameID == 16 || nameID == 21)
                font[entry + 7] = char(200); // a name ID nobody reads
        }
    }
    return font;
}

TEST_F(SystemFontLookupTest, EmbeddedFacesAreCachedUnderTheirFamily)
{
    std::ifstream boldFile(Dir("DejaVuSans-Bold.ttf"), std::ios::binary);
    std::vector<char> bold((std::istreambuf_iterator<char>(boldFile)), std::istreambuf_iterator<char>());
    Font* font = NewDynamicFont({"Mine"});
    font->SetFontData(bold);
    font->AwakeFromLoad(kDidLoadFromDisk);
    // The family found in the bytes goes in front of the names the font was given, so the embedded
    // face is tried first.
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"DejaVu Sans", "Mine"}));
    // A bold file answers the regular style too.
    EXPECT_EQ(font->GetFaceCache().count(FontFaceKey("DejaVu Sans", 1)), 1u);
    EXPECT_EQ(font->GetFaceCache().count(FontFaceKey("DejaVu Sans", 0)), 1u);
    // Loading again opens the new bytes and keeps one name.
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"DejaVu Sans", "Mine"}));
    ASSERT_TRUE(Request(font, u"B", 0, 1));
    ReferenceFace face(Dir("DejaVuSans-Bold.ttf"));
    // The request's size 0 means the font's own size, taken here as 16. The advance must equal
    // that of the bold file rendered directly; emboldening a face that is already bold would make
    // it wider.
    EXPECT_EQ(FindEntry(font, 'B', 0, 1)->width, face.Render('B', 16).advance); // no synthetic widening

    std::ifstream regularFile(DejaVuSansPath(), std::ios::binary);
    std::vector<char> regular((std::istreambuf_iterator<char>(regularFile)), std::istreambuf_iterator<char>());
    Font* unnamed = NewDynamicFont({"Mine"});
    unnamed->SetFontData(WithoutFamilyNames(regular));
    unnamed->AwakeFromLoad(kDidLoadFromDisk);
    // The odd spelling is the exact text the font uses, both as its first name and as the family
    // in the cache key, so a face without a family name can still be looked up.
    EXPECT_EQ(unnamed->GetFontNames().front(), "Unreadeable font name.");
    EXPECT_EQ(unnamed->GetFaceCache().count(FontFaceKey("Unreadeable font name.", 0)), 1u);
}

TEST_F(SystemFontLookupTest, SyntheticBoldWidensARegularFace)
{
    TempFontFolder regularOnly({{"DejaVuSans.ttf", DejaVuSansPath()}});
    UseFolder(regularOnly);
    // Size 32 keeps the widening clear of the tolerance of 2: a plain width of 20 would expect 25,
    // and an unwidened 20 would fail.
    Font* font = NewDynamicFont({"DejaVu Sans"}, 32);
    ASSERT_TRUE(Request(font, u"H"));
    ASSERT_TRUE(Request(font, u"H", 0, 1));
    ASSERT_TRUE(Request(font, u"H", 0, 2));
    // The entries are looked up after the last request, since a request can add entries or move
    // existing ones.
    const CharacterInfo* plain = FindEntry(font, 'H');
    const CharacterInfo* bold = FindEntry(font, 'H', 0, 1);
    const CharacterInfo* italic = FindEntry(font, 'H', 0, 2);
    ASSERT_TRUE(plain && bold && italic);
    // The advance goes through the transform too; heights stay.
    EXPECT_NEAR(bold->vert.width, plain->vert.width * 1.25f, 2.0f);
    EXPECT_EQ(bold->vert.height, plain->vert.height);
    // The slant pushes the top of the H sideways, which widens its box but leaves its height
    // alone.
    EXPECT_GT(italic->vert.width, plain->vert.width);
    EXPECT_EQ(italic->vert.height, plain->vert.height);
}

TEST_F(SystemFontLookupTest, FallbackFamilyNames)
{
    const std::vector<std::string> expected = {"Arial",
                                               "Arial Unicode MS",
                                               "Microsoft Sans Serif",
                                               "Microsoft YaHei",
                                               "Gulim",
                                               "MS Gothic",
                                               "Hiragino Kaku Gothic ProN",
                                               "Heiti TC",
                                               "AppleGothic",
                                               ".LastResort",
                                               "LastResort"};
    // Compared as a list because the order is the order of trying, and the spelling counts because
    // family names match exactly.
    EXPECT_EQ(GetFallbackFontNames(), expected);
}

// The version flags are global, so TearDown resets them before the base fixture cleans up;
// otherwise a later test would still see the last version set here.
class IOSSystemFontTableTest : public FontTest
{
protected:
    void TearDown() override
    {
        SetIOSVersionFlags(IOSVersionFlags());
        FontTest::TearDown();
    }
    // A fresh table for the given version ("4.1", "8.0.2", ...).
    void RunOn(const std::string& version)
    {
        // The version needs a dot and a one-digit minor number. "8.0.2" gives major 8 and, since
        // std::stoi stops at the second dot, minor 0, so v = 80; a minor of 10 would spill into
        // the next major version.
        const int major = std::stoi(version), minor = std::stoi(version.substr(version.find('.') + 1));
        const int v = major * 10 + minor;
        IOSVersionFlags flags;
        // The flags add up: "4.3" gives v = 43, which sets atLeast4_2 and atLeast4_3 and leaves
        // the rest false.
        flags.atLeast4_2 = v >= 42;
        flags.atLeast4_3 = v >= 43;
        flags.atLeast5_0 = v >= 50;
        flags.atLeast6_0 = v >= 60;
        flags.atLeast7_0 = v >= 70;
        flags.atLeast8_0 = v >= 80;
        flags.atLeast8_1 = v >= 81;
        flags.atLeast8_2 = v >= 82;
        SetIOSVersionFlags(flags);
        // Rows entered for an earlier version would otherwise still answer, so the table is
        // emptied after the flags change.
        GetIOSSystemFontTable()->clear();
    }
};

TEST_F(IOSSystemFontTableTest, TheVersionChoosesTheBlock)
{
    struct Case
    {
        const char* version;
        const char* stem;
        int face;
        bool known;
        const char* style; // when known and found
    };
    // The same stem and face number can mean different styles in different versions, as face 2 of
    // _H_SnellRoundhand shows. Stems match by case, so "arial" is unknown, and 4.1 lies below the
    // first flag.
    const Case cases[] = {
        {"4.1", "Arial", 0, false, nullptr},
        {"4.2", "AppleColorEmoji", 0, true, "Regular"},
        {"4.3", "_H_SnellRoundhand", 2, true, "Black"},
        {"6.1", "_H_SnellRoundhand", 2, true, "Regular"},
        {"8.1", "_H_SnellRoundhand", 2, true, "Black"},
        {"7.1", "STHeiti-Light", 0, true, "Light"},
        {"8.0", "_H_HelveticaNeue", 9, true, "Medium"},
        {"8.4", "_H_HelveticaNeue", 9, false, nullptr},
        {"8.4", "HelveticaNeue", 12, true, "Bold Italic"},
        {"7.0", "arial", 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        RunOn(c.version);
        IOSSystemFontInfo info;
        EXPECT_EQ(GetIOSSystemFontInfo(c.stem, c.face, info), c.known) << c.version << " " << c.stem;
        if (c.known)
        {
            EXPECT_TRUE(info.found);
            EXPECT_EQ(info.style, c.style) << c.version << " " << c.stem;
        }
    }
}

TEST_F(IOSSystemFontTableTest, AKnownFileIsAnsweredWithoutOpeningIt)
{
    RunOn("7.1");
    IOSSystemFontInfo info;
    // The return value says whether the stem is known, and info.found whether that face exists.
    // Face 3 of a one-face file is therefore true with found false, which differs from an unknown
    // file.
    ASSERT_TRUE(GetIOSSystemFontInfo("Arial", 3, info)); // past its last face
    EXPECT_FALSE(info.found);
    EXPECT_EQ(info.faceCount, 1);

    // The stem alone is the key: a file of that name is never opened, in any folder.
    TempFontFolder folder({{"Arial.ttf", DejaVuSansPath()}, {"Zapfino.name.ttf", DejaVuSansPath()}});
    FontFileFaceInfo file;
    ASSERT_TRUE(GetFontFileFaceInfo(folder.path + "/Arial.ttf", 0, file));
    // Both files hold DejaVu Sans, so the family reveals the source: "Arial" can come only from
    // the table, while "DejaVu Sans" below means the file was read.
    EXPECT_EQ(file.family, "Arial");
    EXPECT_EQ(file.faceFlags, 0x859);
    // Two dots: everything before the last one is the stem, unknown here.
    ASSERT_TRUE(GetFontFileFaceInfo(folder.path + "/Zapfino.name.ttf", 0, file));
    EXPECT_EQ(file.family, "DejaVu Sans");

    UseFolder(folder);
    BuildSystemFontFamilyIndex();
    // The index is built from the same answers, so the DejaVu file called Arial.ttf is filed under
    // Arial.
    EXPECT_EQ(GetSystemFontFamilyIndex()->count(FontFaceKey("Arial", 0)), 1u);
    EXPECT_EQ(GetSystemFontFamilyIndex()->count(FontFaceKey("DejaVu Sans", 0)), 1u);
}

TEST(ComputeMD5Test, DigestOfKnownTexts)
{
    struct Case
    {
        const char* text;
        const char* hex;
    };
    // The empty text checks a length of 0, where the hashed block is padding alone. The other has
    // 43 bytes, which still fits one 64-byte block with its padding and length.
    const Case cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                          {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"}};
    for (const Case& c : cases)
    {
        uint8_t digest[16];
        EXPECT_TRUE(ComputeMD5(reinterpret_cast<const uint8_t*>(c.text), uint32_t(strlen(c.text)), digest));
        char hex[33];
        // Each call writes two digits and a terminator that the next call overwrites; the last one
        // lands on hex[32], hence the 33 characters. The zero padding matters for small bytes:
        // 0x04 must give "04".
        for (int i = 0; i < 16; ++i)
            snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.hex);
    }
}
}
