// Description parsing and file writing for the data-folder writer. Objects are
// produced by class, filled through their own read transfer from the described
// values, then written by the persistent manager's writing path.
#include "tools/DataWriter/DataWriter.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tools/DataWriter/AssetImport.h"
#include "tools/DataWriter/BuiltinNames.h"
#include "tools/DataWriter/BundleWriter.h"
#include "tools/DataWriter/ClipCurves.h"
#include "tools/DataWriter/FieldValues.h"
#include "tools/DataWriter/SampleClasses.h"
#include "tools/DataWriter/TerrainHeightsImport.h"
#include "tools/NavMeshBaker/NavMeshBaker.h"

// Turns a text description into serialized engine files, and packs written files into web stream
// bundles where asked. Parse collects file, object and bundle records; ProduceDescribedObjects
// then creates the objects under their final instance IDs before it fills any of them, so a
// reference may point forward or into another file. Readable objects pass through a type tree over
// reset defaults, low-level ones bring raw bytes, and both are read by the live object, which the
// persistent manager then writes. The live objects are process-wide state: DestroyDescribedObjects
// must follow both success and failure before the same description can be produced again. Failures
// travel as false or a non-empty text, usually with the line of the statement.
NORVA_DEFINE_HOOK_SLOT(TerrainHeightsImportSlot, TerrainHeightsImportHooks, "TerrainHeightsImport", "datawriterterrain")

const char* GetDataWriterFormatHelp()
{
    // Adjacent literals join into one static string, so the caller frees nothing. The defaults and
    // ranges quoted here (font size 16, dense rate 30, pivot 0.5 0.5, slots 0-133) are held again
    // by the parsing code and the description structs; a change there needs the same change here.
    return "Description format: one statement per line; '#' starts a comment; tokens are\n"
           "separated by spaces, a token in double quotes may hold spaces and the escapes\n"
           "\\n \\t \\\" \\\\.\n"
           "\n"
           "  file NAME [version N] [bigendian] [longids] [engine TEXT] [platform N] [user TEXT]\n"
           "      starts a serialized file (NAME relative to the output folder, e.g. mainData,\n"
           "      level0, sharedassets0.assets; no \"..\", not absolute; names must differ in\n"
           "      more than case). version: format 0 or 2-9 (default 9); longids: 8-byte path\n"
           "      IDs (format 7+); engine: version text (default 4.6.3f1); platform: target\n"
           "      (default 9). bigendian is refused: the engine reads little-endian object\n"
           "      data only. Files the engine would refuse to read are written with a warning.\n"
           "\n"
           "  bundle NAME raw|web FILE...\n"
           "      after the files are written, packs the listed files of the description, in\n"
           "      order, into the web stream file NAME (raw: stored, web: LZMA); the first\n"
           "      file's name starts with CAB, CustomAssetBundle or BuildPlayer- for a bundle.\n"
           "\n"
           "Named objects (the readable form): fields by name, over the class's defaults\n"
           "(a freshly produced and reset object; a game object is inactive until\n"
           "m_IsActive = 1):\n"
           "  object CLASS [NAME] [id PATHID]\n"
           "      an object of the class (by name), called NAME (default: the class name);\n"
           "      a given NAME is also its m_Name, if it has one.\n"
           "  gameobject NAME [id PATHID]\n"
           "      a game object; m_Name is NAME.\n"
           "  component CLASS [NAME] [id PATHID]\n"
           "      a component of the last game object (default name GAMEOBJECT/CLASS); it\n"
           "      joins the game object's m_Component list and its m_GameObject is set.\n"
           "  FIELD = VALUE\n"
           "      a field of the last named object, checked against its class's type tree.\n"
           "      FIELD is a name, a path (m_LocalPosition.x, m_Children[0].m_Name; an index\n"
           "      names an element that exists) or a quoted name with spaces.\n"
           "      VALUE is a number (in range of the field's type), true/false, a text\n"
           "      (quoted when it holds spaces), a reference, [a, b, ...] (a list's\n"
           "      elements, or every field of a structure in order) or {name = value, ...}\n"
           "      (some fields of a structure; a new list element starts with zeros and\n"
           "      empty lists). Commas are optional; a value goes on over the next lines\n"
           "      while a bracket is open. A list of bytes also takes 'file PATH', the\n"
           "      contents of that file.\n"
           "      A reference is NAME (an object of the same file), FILE:NAME (of another\n"
           "      file of the description), builtin:NAME (an object of the builtin resource\n"
           "      file with that name and a class the field takes: \"builtin:Diffuse\",\n"
           "      \"builtin:Cube.fbx\"; the file is read where the player reads it, in\n"
           "      Data/ beside the output folder) or null; a game object's name stands for\n"
           "      its one component of the field's class.\n"
           "      A script component is 'component MonoBehaviour NAME' with m_Script = the\n"
           "      name of its MonoScript object. With --managed its other fields are those\n"
           "      of the script's class (checked like native fields; defaults: a new\n"
           "      instance's values); without it a script component has none.\n"
           "  mesh NAME primitive cube|sphere|capsule|cylinder|plane|quad|icosahedron|icosphere|pyramid\n"
           "       [id PATHID]\n"
           "      a Mesh holding a builtin primitive shape (the last three are light volumes),\n"
           "      generated after its fields\n"
           "  navmesh NAME level plane|street|grid|links|open [id PATHID]\n"
           "      a NavMesh whose m_MeshData is the tile set of the navigation baker's test\n"
           "      level (baked with Recast), set after its fields\n"
           "  terrain NAME heights PATH [id PATHID]\n"
           "      a TerrainData whose heightmap holds the samples of a raw file of\n"
           "      little-endian int16 heights (numpy's astype('<i2'), gdal_translate -ot\n"
           "      Int16 -of ENVI): N x N of them, N = 33, 65, ... 4097, rows of N along x,\n"
           "      one row per step along z, each 0 to 32766 (of the height scale). Set\n"
           "      after its fields, which keep the scale (m_Heightmap.m_Scale), splats and\n"
           "      trees; the patches' errors and ranges are computed from the samples.\n"
           "  texture NAME generated attenuation|spotcookie [id PATHID]\n"
           "      a Texture2D holding a builtin light texture (the attenuation curve, the\n"
           "      default spot cookie), generated after its fields\n"
           "  texture NAME file PATH [id PATHID]\n"
           "      a Texture2D holding the picture of a PNG file (its size; RGB24 when it is\n"
           "      opaque, else RGBA32), read after its fields (with m_MipMap = 1 its mip\n"
           "      levels are made from it)\n"
           "  font NAME file PATH [size N] [id PATHID]\n"
           "      a dynamic Font over a TrueType file (its family name, line spacing and\n"
           "      ascent at N pixels, default 16), with its glyph texture \"NAME Texture\"\n"
           "      and text material \"NAME Material\" (builtin \"GUI/Text Shader\"); the\n"
           "      three are called NAME. FIELD lines that follow are the font's.\n"
           "  musclecurve streamed|dense [slot SLOT] [rate R] T V IN OUT [T V IN OUT ...]\n"
           "  musclecurve constant [slot SLOT] V\n"
           "      after 'object AnimationClip NAME': a key curve of the clip's muscle\n"
           "      constant (keys of time, value, in and out slope, rising times), stored\n"
           "      streamed (one cubic segment per key interval), dense (frames at R per\n"
           "      second, default 30, one rate for all) or as one constant value, with\n"
           "      its start and stop values at m_MuscleClip.m_StartTime and m_StopTime.\n"
           "      Curves are numbered streamed first, then dense, then constant, each\n"
           "      in statement order; m_ClipBindingConstant.genericBindings gives their\n"
           "      bindings in that order. SLOT, a number 0-133 or a name (\"RootT.x\",\n"
           "      \"Spine Front-Back\", \"LeftHand.Thumb.Spread\"), is the human slot the\n"
           "      curve holds.\n"
           "  avatar NAME human|generic ROOT [rootmotion BONE] [id PATHID]\n"
           "      an Avatar the avatar builder makes from the game object ROOT described\n"
           "      earlier in the file and the transforms below it: human maps every\n"
           "      transform named as a human bone (\"Hips\", \"LeftHand\", \"Left Thumb\n"
           "      Proximal\") to that bone, with every transform's name and local pose as\n"
           "      its skeleton; generic carries the root-motion chain down to BONE.\n"
           "  PATH (file contents, pictures, fonts) is taken from the working directory.\n"
           "  sprite NAME texture TEXTURE rect X Y WIDTH HEIGHT [pivot X Y]\n"
           "         [pixelsperunit N] [extrude N] [mesh tight|full] [border L B R T] [id PATHID]\n"
           "      a Sprite made as a sprite importer makes it from a Texture2D described\n"
           "      earlier (TEXTURE is NAME or FILE:NAME; its pixels must be readable): the\n"
           "      rectangle in texture pixels, the pivot over it (default 0.5 0.5), pixels\n"
           "      per unit (default 100), extrude (default 0), a mesh over the visible pixels\n"
           "      (tight, the default) or the rectangle's quad (full) and the nine-slice\n"
           "      border in pixels (default 0 0 0 0). FIELD lines may follow.\n"
           "Path IDs without 'id' follow the file's highest one so far (1, 2, ...). Object\n"
           "names are unique within a file. Named objects and the PATHID objects below\n"
           "may share a file.\n"
           "\n"
           "Objects by path ID (the low-level form):\n"
           "  object PATHID CLASS\n"
           "      starts an object of the class (name or class ID) under the path ID; the\n"
           "      field lines that follow give its fields in the class's transfer order.\n"
           "  stripped PATHID\n"
           "      a table entry marked destroyed (no data).\n"
           "\n"
           "Field lines (values in the class's binary form, little-endian):\n"
           "  int V | uint V | int16 V | uint16 V | int8 V | uint8 V | int64 V | uint64 V\n"
           "  bool 0|1 | float V | double V\n"
           "  string TEXT       32-bit length, the bytes, alignment to 4\n"
           "  count N           32-bit element count of a vector\n"
           "  pptr FILE PATHID  reference to an object of a file (any file name); pptr null\n"
           "  bytes HEX         raw bytes\n"
           "  blob HEX          32-bit byte count, the bytes, alignment to 4\n"
           "  align             zero bytes up to a multiple of 4\n"
           "  image KIND HEX    appends the bytes to the file's resource image KIND (resG,\n"
           "                    res or resS, written as NAME.KIND) and writes the 32-bit size\n"
           "                    and offset\n"
           "\n"
           "Classes: every registered engine class with a factory, plus SampleAsset (172):\n"
           "  string m_Name, int m_Value, float m_Scale, bool m_Enabled, align,\n"
           "  pptr m_Reference, count + pptr... m_References, string m_Text;\n"
           "SampleImage (173): string m_Name, int kind (0 resG, 1 res, 2 resS), image;\n"
           "SampleManager (174, a global manager): int m_Value.\n"
           "With the scripting module: MonoScript (115): string m_Name, int m_ExecutionOrder,\n"
           "  uint m_PropertiesHash, string m_ClassName, string m_Namespace, string\n"
           "  m_AssemblyName, bool m_IsEditorScript; MonoBehaviour (114): pptr m_GameObject,\n"
           "  bool m_Enabled, align, pptr m_Script (a MonoScript), string m_Name.\n"
           "\n"
           "Example (readable):\n"
           "  file level0\n"
           "  gameobject House\n"
           "    m_IsActive = 1\n"
           "  component Transform\n"
           "    m_LocalPosition = [4, 0, 2]\n"
           "    m_Children = [Pet]\n"
           "  gameobject Pet\n"
           "    m_IsActive = 1\n"
           "  component Transform\n"
           "    m_LocalRotation = {y = 0.7071068, w = 0.7071068}\n"
           "    m_Father = House\n"
           "  object SampleAsset \"a texture\"\n"
           "    m_Reference = level1:Ball\n"
           "\n"
           "Example (low-level):\n"
           "  file sharedassets0.assets version 9\n"
           "  object 1 SampleAsset\n"
           "    string \"a texture\"\n"
           "    int 7\n"
           "    float 1.5\n"
           "    bool 1\n"
           "    align\n"
           "    pptr level0 2\n"
           "    count 0\n"
           "    string \"\"\n";
}

namespace
{
enum
{
    // Each run of image bytes starts at a multiple of 16 within its resource image. With 20 bytes
    // already stored, 12 zeros are added and the next run starts at offset 32.
    kImageDataAlignment = 16
};

// The float settings the engine takes only within a range (it clamps what it loads):
// "nan" and "inf", which the number syntax allows, are in no range.
const struct
{
    // The class is part of the key, so a field of the same name in another class is not checked.
    int classID;
    // The name as the type tree holds it, without the quotes that a description puts around a name
    // with spaces.
    const char* field;
} kRangedFloatFields[] = {
    {kClassTimeManager, "Fixed Timestep"},
    {kClassTimeManager, "Maximum Allowed Timestep"},
    {kClassTimeManager, "m_TimeScale"},
};

// Looks at a field just after it was assigned. A path that is not in the table passes, and so does
// a field that is missing or not four bytes wide, because value then stays 0. Infinity or NaN
// fails with the reason in why.
bool CheckRangedFloat(int classID, ObjectFieldValues& values, const std::string& path, std::string& why)
{
    // A name with spaces arrives with its quotes still on. The 16 characters of "Fixed Timestep"
    // in quotes become the 14 of the bare name, which is what the table and FindField compare.
    const std::string name =
        path.size() >= 2 && path.front() == '"' && path.back() == '"' ? path.substr(1, path.size() - 2) : path;
    for (const auto& ranged : kRangedFloatFields)
    {
        if (ranged.classID != classID || name != ranged.field)
            continue;
        // The stored bytes are tested rather than the token text, so the check sees the float the
        // object would load.
        const FieldValue* field = values.FindField(ranged.field);
        float value = 0.0f;
        if (field != nullptr && field->data.size() == sizeof(value))
            std::memcpy(&value, field->data.data(), sizeof(value));
        if (!std::isfinite(value))
        {
            why = FormatString("'%s' takes a number within its range, not %s", ranged.field, std::isnan(value) ? "nan" : "inf");
            return false;
        }
    }
    return true;
}

// One "FIELD = VALUE" line (or lines, while brackets are open) of a named object.
struct FieldAssignment
{
    // The line on which the value begins; a bracketed value may end many lines later, and errors
    // still point here.
    int line;
    // The text before the equals sign, trimmed at both ends, with any quotes kept.
    std::string path;
    // The value's tokens from all its lines. Their meaning is settled later, when the field's type
    // is known.
    std::vector<DescribedToken> value;
};

// One object through its whole life here: a parse record first, then the owner of the encoded
// bytes and the handle to the live object. The statement-specific members stay empty unless their
// own statement set them, and ProduceDescribedObjects tests them one by one to pick the work that
// follows the fields.
struct ObjectDescription
{
    // The line of the statement that began the object, used for errors that no single field line
    // causes.
    int line;
    // Never 0, which stands for a null reference, and unique in the file through
    // FileDescription::pathIDs.
    int32_t pathID;
    // Stays -1 for a stripped entry, which has no class and is never produced.
    int classID;
    bool stripped;
    // For a low-level object the field lines append here during parsing. For a readable one it is
    // filled from the type tree values in FillNamedObject. ReadDescribedBytes takes it from there
    // in both cases.
    std::vector<uint8_t> bytes;
    // Null until ProduceDescribedObjects makes the object, null throughout for a stripped entry,
    // and null again after DestroyDescribedObjects.
    Object* object;
    // The readable form: fields by name over the class's defaults.
    bool readable = false;
    // The key other statements and references use. It can differ from the object's m_Name, as it
    // does for the texture and material of a font statement.
    std::string name;
    bool nameIsObjectName = false; // m_Name takes the name unless assigned
    // Links between objects are indices, not pointers, because the file's object vector may move
    // its elements while later statements are added.
    int gameObject = -1;           // a component: index of its game object in the file
    std::vector<int> components;   // a game object: indices of its components
    // In order of appearance. A later assignment to the same path is applied after an earlier one,
    // which lets a typed line replace what a statement such as font put here.
    std::vector<FieldAssignment> fields;
    std::vector<FieldAssignment> scriptFields; // set aside until the script's class is known
    int32_t scriptID = 0;                      // a script component's m_Script
    // A clip described with m_Compressed = 1: read with plain rotation curves, then compressed.
    bool compressedClip = false;
    // A clip's musclecurve statements: its Kinemo curves, made once its fields are in.
    std::vector<DescribedClipCurve> muscleCurves;
    // A sprite statement: what Sprite::Initialize is given once the fields are in.
    struct SpriteImport
    {
        // Kept as an unresolved token, since the texture may be in another file and its instance
        // ID is looked up only when the sprite is made.
        DescribedToken texture;
        // X, y, width and height in texture pixels. Negative parts are refused while parsing,
        // while the far edges wait until the texture's size is known.
        Rectf rect;
        Vector2f pivot = Vector2f(0.5f, 0.5f);
        float pixelsPerUnit = 100.0f;
        uint32_t extrude = 0;
        int meshType = kSpriteMeshTypeTight;
        // In the order left, bottom, right, top.
        Vector4f border;
    };
    // Has a value only after a sprite statement has passed its checks, and that presence is what
    // later triggers ImportSprite.
    std::optional<SpriteImport> sprite;
    // A mesh statement: the primitive generated into the mesh once the fields are in.
    std::string primitive;
    // A navmesh statement: the test level baked into the mesh data once the fields are in.
    std::string navMeshLevel;
    // A texture statement: the builtin light texture generated into it likewise,
    // or the PNG file read into it.
    std::string generatedTexture;
    // Taken from the working directory and read only when the object is filled, so a missing
    // picture is reported then and not during parsing.
    std::string imageFile;
    // An avatar statement: built from the described game object once the fields are in.
    std::string avatarKind;
    // The description name of a game object in the same file. ParseAvatar has checked that it
    // exists and is a game object, and BuildDescribedAvatar relies on that.
    std::string avatarRoot;
    // Empty for a human avatar, and for a generic one whose statement names no root-motion bone.
    std::string avatarRootMotion;
    // A terrain statement: the raw height file read into its heightmap likewise.
    std::string heightsFile;
    bool filled = false; // produced and filled (for references that need the contents)
};

// Sets the five members that have no initializer of their own. A description made without this
// function would hold indeterminate values in them, among them the object pointer that the cleanup
// tests.
ObjectDescription NewObjectDescription(int line, int32_t pathID, int classID, bool stripped)
{
    ObjectDescription object;
    object.line = line;
    object.pathID = pathID;
    object.classID = classID;
    object.stripped = stripped;
    object.object = nullptr;
    return object;
}

// A bundle is carried out last: its files are read back from the output folder once they have all
// been written.
struct BundleDescription
{
    int line = 0;
    std::string name;
    // True for web, false for raw.
    bool compressed = false;
    // Names of files described before the bundle statement, in the order they are packed.
    std::vector<std::string> files;
};

// A file under construction. While parsing, the last one in the list is the current file, and its
// last object receives the field lines.
struct FileDescription
{
    int line = 0;
    std::string name;
    // Filled from the file statement's options; the path IDs of stripped entries are added while
    // the objects are produced.
    SerializedFileWriteSettings settings;
    std::vector<ObjectDescription> objects;
    // Holds named, low-level and stripped IDs alike. The set is ordered, so its last element is
    // the highest ID, after which automatic numbering continues.
    std::set<int32_t> pathIDs;
    std::map<std::string, int> names; // object name -> index into objects
    // Index of the game object that the next component line joins, or -1 when a component may not
    // follow.
    int lastGameObject = -1;
    // One growing byte image per kind. Image field lines store offsets into it, so bytes already
    // added must not move.
    std::vector<uint8_t> images[kResourceImageKindCount];
};

// Splits a line into tokens; quoted tokens keep spaces and take escapes.
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error)
{
    // Parse uses one token vector for every line, so what the previous line left has to go first.
    tokens.clear();
    size_t i = 0;
    while (i < line.size())
    {
        char c = line[i];
        // A carriage return counts as a blank, so lines that end in CR LF read like those that end
        // in LF.
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        // A comment starts only where a new token could start. In "a #b" the rest is dropped,
        // while "a#b" is one token.
        if (c == '#')
            break;
        std::string token;
        if (c == '"')
        {
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                char d = line[i++];
                if (d == '"')
                {
                    closed = true;
                    break;
                }
                // A backslash that is the last character of the line has nothing to escape and is
                // kept; the text then ends unclosed and fails below.
                if (d == '\\' && i < line.size())
                {
                    char e = line[i++];
                    // Only n and t have a special meaning. Another character after the backslash
                    // stands for itself, which covers the escaped quote and the escaped backslash.
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                token.push_back(d);
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
        }
        else
        {
            // An unquoted token runs to the next blank, so a quote or # inside it is plain text.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token.push_back(line[i++]);
        }
        // Empty quotes push an empty token. That keeps an empty string field possible, and it is
        // why the statements test their names and paths for being empty.
        tokens.push_back(token);
    }
    return true;
}

// Two digits make one byte, in either case: "0aFF" gives 10 and 255. Empty text succeeds with no
// bytes, and an odd number of digits fails. On failure out may hold the bytes read so far.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2)
    {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        // The strtol function also takes leading blanks and signs, so "+5" would pass as a number;
        // the digit test on the first character refuses it. A bad second character leaves end
        // short of the terminator.
        if (*end != 0 || !isxdigit(static_cast<unsigned char>(pair[0])))
            return false;
        out.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// Copies the value as it lies in memory, so its width comes from T. Callers cast to the exact
// field type first, because an int64_t passed by mistake would add eight bytes.
template<class T>
void Append(std::vector<uint8_t>& bytes, T value)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), data, data + sizeof(T));
}

// Counts from the start of the vector, which works because the vector holds one object's data and
// nothing else. Five bytes grow to eight; a multiple of four stays as it is.
void AlignBytes(std::vector<uint8_t>& bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// The result is also the index into FileDescription::images; -1 means the name is no known kind.
int ImageKindFromName(const std::string& name)
{
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        if (name == GetResourceImageExtension(static_cast<ResourceImageKind>(kind)))
            return kind;
    }
    return -1;
}

// The number is tried first, then the class name. Callers test for a negative result and then for
// a registered class with a factory, so a number in range is not yet proof of a class.
int ClassIDFromToken(const std::string& token)
{
    int64_t id = 0;
    if (ParseDescribedInteger(token, 0, 0x7FFF, id))
        return static_cast<int>(id);
    return StringToClassID(token);
}

// Encodes one field line of the current object.
bool EncodeField(const std::vector<std::string>& t, FileDescription& file, std::vector<uint8_t>& bytes, std::string& error)
{
    // The first token always exists, since Parse skips lines without tokens.
    const std::string& kind = t[0];
    int64_t value = 0;
    // The count must match exactly, as extra values are refused too. The keyword itself is the one
    // extra token in the comparison.
    auto needArguments = [&](size_t count) {
        if (t.size() == count + 1)
            return true;
        error = FormatString("'%s' takes %d value(s)", kind.c_str(), static_cast<int>(count));
        return false;
    };
    // Leaves the parsed number in value for the branch that called it. The bounds are those of the
    // stored type, so the casts that follow lose nothing: "uint8 300" fails here instead of
    // becoming 44.
    auto integer = [&](int64_t minimum, int64_t maximum) {
        if (!needArguments(1))
            return false;
        if (ParseDescribedInteger(t[1], minimum, maximum, value))
            return true;
        error = FormatString("'%s' is not a valid %s value", t[1].c_str(), kind.c_str());
        return false;
    };

    if (kind == "int" || kind == "count")
    {
        if (!integer(INT32_MIN, INT32_MAX))
            return false;
        Append(bytes, static_cast<int32_t>(value));
    }
    else if (kind == "uint")
    {
        if (!integer(0, UINT32_MAX))
            return false;
        Append(bytes, static_cast<uint32_t>(value));
    }
    else if (kind == "int16")
    {
        if (!integer(INT16_MIN, INT16_MAX))
            return false;
        Append(bytes, static_cast<int16_t>(value));
    }
    else if (kind == "uint16")
    {
        if (!integer(0, UINT16_MAX))
            return false;
        Append(bytes, static_cast<uint16_t>(value));
    }
    else if (kind == "int8")
    {
        if (!integer(INT8_MIN, INT8_MAX))
            return false;
        Append(bytes, static_cast<int8_t>(value));
    }
    else if (kind == "uint8")
    {
        if (!integer(0, UINT8_MAX))
            return false;
        Append(bytes, static_cast<uint8_t>(value));
    }
    else if (kind == "bool")
    {
        // One byte without padding. Where the class aligns after a bool, the description needs its
        // own align line.
        if (!integer(0, 1))
            return false;
        Append(bytes, static_cast<uint8_t>(value));
    }
    else if (kind == "int64")
    {
        if (!integer(INT64_MIN, INT64_MAX))
            return false;
        Append(bytes, static_cast<int64_t>(value));
    }
    else if (kind == "uint64")
    {
        uint64_t unsignedValue = 0;
        if (!needArguments(1))
            return false;
        // The shared value is a signed 64-bit number and can not hold the upper half of this
        // range, so the type has its own parser.
        if (!ParseDescribedUnsigned64(t[1], unsignedValue))
        {
            error = FormatString("'%s' is not a valid uint64 value", t[1].c_str());
            return false;
        }
        Append(bytes, unsignedValue);
    }
    else if (kind == "float" || kind == "double")
    {
        if (!needArguments(1))
            return false;
        double number = 0;
        if (!ParseDescribedReal(t[1], kind == "float", number, error))
            return false;
        if (kind == "float")
            Append(bytes, static_cast<float>(number));
        else
            Append(bytes, number);
    }
    else if (kind == "string")
    {
        if (!needArguments(1))
            return false;
        // The length counts bytes and includes no terminator. From an aligned start, "abc" takes
        // four bytes of length, three of text and one of padding, eight in all.
        Append(bytes, static_cast<int32_t>(t[1].size()));
        bytes.insert(bytes.end(), t[1].begin(), t[1].end());
        AlignBytes(bytes);
    }
    else if (kind == "align")
    {
        if (!needArguments(0))
            return false;
        AlignBytes(bytes);
    }
    else if (kind == "pptr")
    {
        InstanceID id = 0;
        // The word null is accepted only as the single argument; with a path ID after it, it is
        // read as a file name.
        if (t.size() == 2 && t[1] == "null")
            id = 0;
        else
        {
            if (!needArguments(2))
                return false;
            if (!ParseDescribedInteger(t[2], INT32_MIN, INT32_MAX, value))
            {
                error = FormatString("'%s' is not a valid path ID", t[2].c_str());
                return false;
            }
            // The reader follows references only to files inside the data folder.
            if (!IsPathInsideFolder(t[1]))
            {
                error = FormatString("file name '%s' leads outside the data folder (absolute, or with \"..\")", t[1].c_str());
                return false;
            }
            // Path ID 0 is the null reference whatever file is named. Any other pair gets the ID
            // that the persistent manager ties to that file and path ID, the same one
            // ProduceDescribedObjects creates the object under, so the target may be described
            // later.
            id = value == 0 ? 0 : GetPersistentManager().GetInstanceIDFromPathAndLocalID(t[1], static_cast<int32_t>(value));
        }
        // The in-memory form: instance ID, then 0.
        Append(bytes, static_cast<int32_t>(id));
        Append(bytes, static_cast<int32_t>(0));
    }
    else if (kind == "bytes" || kind == "blob")
    {
        if (!needArguments(1))
            return false;
        std::vector<uint8_t> data;
        if (!ParseHex(t[1], data))
        {
            error = "bytes are given as pairs of hexadecimal digits";
            return false;
        }
        // A blob is bytes with a count before and padding after. The plain bytes form adds
        // neither, so a description can build a layout by hand.
        if (kind == "blob")
            Append(bytes, static_cast<int32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        if (kind == "blob")
            AlignBytes(bytes);
    }
    else if (kind == "image")
    {
        if (!needArguments(2))
            return false;
        int imageKind = ImageKindFromName(t[1]);
        std::vector<uint8_t> data;
        if (imageKind < 0)
        {
            error = FormatString("unknown resource image kind '%s' (resG, res or resS)", t[1].c_str());
            return false;
        }
        if (!ParseHex(t[2], data))
        {
            error = "image bytes are given as pairs of hexadecimal digits";
            return false;
        }
        std::vector<uint8_t>& image = file.images[imageKind];
        // The padding goes in before the offset is taken, so that the stored offset points at the
        // data and not at the zeros.
        while (image.size() % kImageDataAlignment != 0)
            image.push_back(0);
        Append(bytes, static_cast<uint32_t>(data.size()));
        // The offset is the image's size before this data is appended, so this line must stay
        // ahead of the insert.
        Append(bytes, static_cast<uint32_t>(image.size()));
        image.insert(image.end(), data.begin(), data.end());
    }
    else
    {
        error = FormatString("unknown statement '%s'", kind.c_str());
        return false;
    }
    return true;
}

// The words Parse recognises when no readable object is open to take the line as a field. The word
// musclecurve is left out because it is handled earlier and has meaning only after a readable
// object; elsewhere it is reported as unknown.
bool IsStatement(const std::string& word)
{
    static const char* const kStatements[] = {
        "file",      "object", "stripped", "int",     "count",  "uint",    "int16", "uint16", "int8",   "uint8", "bool",
        "int64",     "uint64", "float",    "double",  "string", "align",   "pptr",  "bytes",  "blob",   "image", "gameobject",
        "component", "sprite", "mesh",     "texture", "bundle", "navmesh", "font",  "avatar", "terrain"};
    for (const char* statement : kStatements)
        if (word == statement)
            return true;
    return false;
}

// Why the engine's reader would refuse the file's objects, or "".
std::string EngineRefusal(const FileDescription& file)
{
    // Stripped entries are not counted: a file with nothing but those has no objects for the
    // version checks to refuse.
    bool hasObjects = false;
    for (const ObjectDescription& object : file.objects)
        hasObjects = hasObjects || !object.stripped;
    const SerializedFileWriteSettings& settings = file.settings;
    // Tested before the early return below, so from format 8 on a wrong platform is reported even
    // for a file without objects.
    if (settings.formatVersion >= 8 && settings.targetPlatform != kSerializedFileTargetPlatform)
        return FormatString("its target platform is %d, the engine reads %d", settings.targetPlatform,
                            int(kSerializedFileTargetPlatform));
    if (!hasObjects || GetPersistentManager().IsBuiltinResourceFile(file.name))
        return std::string();
    if (settings.formatVersion < 7)
        return FormatString("format %u carries no engine version", settings.formatVersion);
    const std::string& engine = settings.engineVersion;
    // Two forms are accepted. Without a line break the text must equal the engine's own version.
    // With one, only the part after the first break counts and must be exactly "1": "4.6.3f1\n1"
    // passes and "4.6.3f1\n2" does not.
    const size_t newline = engine.find('\n');
    const bool accepted = newline != std::string::npos ? engine.compare(newline + 1, std::string::npos, "1") == 0
                                                       : engine == kSerializedFileEngineVersion;
    if (!accepted)
        return FormatString("its engine version '%s' is not accepted", engine.c_str());
    return std::string();
}

bool ParseFileOptions(const std::vector<std::string>& t, FileDescription& file, std::string& error)
{
    int64_t value = 0;
    // Options start after the keyword and the name. One that takes a value steps over it, so the
    // value is not read as an option in its turn.
    for (size_t i = 2; i < t.size(); ++i)
    {
        const std::string& option = t[i];
        // An option that lacks its value matches none of the branches below and ends in the "bad
        // file option" error, as does a value out of range.
        const bool hasValue = i + 1 < t.size();
        if (option == "bigendian")
        {
            error = "bigendian is refused: the engine reads object data in little-endian order only";
            return false;
        }
        else if (option == "longids")
            file.settings.longPathIDs = true;
        else if (option == "version" && hasValue && ParseDescribedInteger(t[i + 1], 0, kLatestSerializedFileVersion, value) &&
                 value != 1)
        {
            file.settings.formatVersion = static_cast<uint32_t>(value);
            ++i;
        }
        else if (option == "platform" && hasValue && ParseDescribedInteger(t[i + 1], INT32_MIN, INT32_MAX, value))
        {
            file.settings.targetPlatform = static_cast<int32_t>(value);
            ++i;
        }
        else if (option == "engine" && hasValue)
            file.settings.engineVersion = t[++i];
        else if (option == "user" && hasValue)
            file.settings.userText = t[++i];
        else
        {
            error = FormatString("bad file option '%s'", option.c_str());
            return false;
        }
    }
    // Checked after the loop because the options come in any order: in "longids version 6" the
    // format is not known yet when longids is read.
    if (file.settings.longPathIDs && file.settings.formatVersion < 7)
    {
        error = "longids needs format 7 or later";
        return false;
    }
    return true;
}

// The words that close a readable object. After such an object, any line that starts with another
// word is parsed as FIELD = VALUE, even one that starts with a low-level word such as int. A new
// object statement belongs in this list as well as in IsStatement, or it would be taken for a
// field.
bool StartsObject(const std::string& word)
{
    return word == "file" || word == "object" || word == "gameobject" || word == "component" || word == "stripped" ||
           word == "sprite" || word == "mesh" || word == "texture" || word == "bundle" || word == "navmesh" || word == "font" ||
           word == "avatar" || word == "terrain";
}

// "musclecurve streamed|dense [slot SLOT] [rate R] T V IN OUT ..." or
// "musclecurve constant [slot SLOT] V", for the clip being described.
std::string ParseMuscleCurve(const std::vector<std::string>& t, ObjectDescription& clip)
{
    const char* usage =
        "usage: musclecurve streamed|dense [slot SLOT] [rate R] T V IN OUT [T V IN OUT ...] or "
        "musclecurve constant [slot SLOT] V";
    if (clip.classID != kClassAnimationClip)
        return "musclecurve belongs to an AnimationClip";
    // The shortest valid statement has three tokens, as in "musclecurve constant 1".
    if (t.size() < 3)
        return usage;
    DescribedClipCurve curve;
    if (t[1] == "streamed")
        curve.part = DescribedClipCurve::kStreamed;
    else if (t[1] == "dense")
        curve.part = DescribedClipCurve::kDense;
    else if (t[1] == "constant")
        curve.part = DescribedClipCurve::kConstant;
    else
        return usage;
    std::vector<float> numbers;
    for (size_t i = 2; i < t.size(); ++i)
    {
        int64_t slot = 0;
        if (t[i] == "slot" && i + 1 < t.size())
        {
            // Cleared first, so a repeated slot option replaces the earlier one and can not pass
            // on the strength of it.
            curve.slot = -1;
            if (ParseDescribedInteger(t[i + 1], 0, int64_t(kinemo::kClipMuscleSlotCount) - 1, slot))
                curve.slot = int32_t(slot);
            // A number has already set the slot and keeps this loop from running. A name is
            // compared with each slot's name until one matches.
            for (uint32_t s = 0; s < kinemo::kClipMuscleSlotCount && curve.slot < 0; ++s)
                if (t[i + 1] == kinemo::human::ClipSlotName(s))
                    curve.slot = int32_t(s);
            if (curve.slot < 0)
                return FormatString("musclecurve: '%s' is no human slot", t[i + 1].c_str());
            ++i;
            continue;
        }
        double value = 0.0;
        std::string why;
        // The word rate needs something after it to count as an option. As the last token it is
        // parsed as a number instead and reported.
        const bool rate = t[i] == "rate" && i + 1 < t.size();
        // The limit lies just under the largest float, about 3.4e38, so the conversion to float
        // can not turn a finite double into infinity.
        if (!ParseDescribedReal(t[rate ? i + 1 : i], true, value, why) || !std::isfinite(value) || std::fabs(value) > 3.0e38)
            return FormatString("musclecurve: '%s' is no finite number", t[rate ? i + 1 : i].c_str());
        if (rate)
        {
            // A rate is allowed on dense curves alone. The test is written as "not above 0" so
            // that 0 and negative values both fail.
            if (curve.part != DescribedClipCurve::kDense || !(value > 0.0))
                return "musclecurve: a rate above 0 belongs to a dense curve";
            curve.sampleRate = float(value);
            ++i;
        }
        else
            numbers.push_back(float(value));
    }
    if (curve.part == DescribedClipCurve::kConstant)
    {
        if (numbers.size() != 1)
            return usage;
        // A constant curve keeps its value in a single key at time 0 with flat slopes.
        curve.keys.push_back(DescribedCurveKey{0.0f, numbers[0], 0.0f, 0.0f});
    }
    else
    {
        // Four numbers make one key. The list "0 1 0 0 1 5 0 0" gives two keys, value 1 at time 0
        // and value 5 at time 1, both with zero slopes.
        if (numbers.empty() || numbers.size() % 4 != 0)
            return usage;
        for (size_t k = 0; k < numbers.size(); k += 4)
        {
            curve.keys.push_back(DescribedCurveKey{numbers[k], numbers[k + 1], numbers[k + 2], numbers[k + 3]});
            // Compares the times as stored floats, so two that differ in the text but round to the
            // same float are refused like equal ones.
            if (k != 0 && !(curve.keys.back().time > curve.keys[curve.keys.size() - 2].time))
                return "musclecurve: key times must rise";
        }
    }
    // The order of the statements is kept, because curves of one part are numbered in it and the
    // clip's bindings follow that numbering.
    clip.muscleCurves.push_back(std::move(curve));
    return std::string();
}

// "object CLASS [NAME] [id PATHID]", "gameobject NAME [id PATHID]" or "component CLASS [NAME] [id PATHID]".
std::string ParseNamedObject(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    // Shared by all statements that make a readable object. The others, such as mesh or sprite,
    // rebuild their tokens as "object CLASS NAME [id N]", call this, and then add their own data
    // to the last object of the file. The path ID is the last thing checked, so a failure leaves
    // no half-made object in the list.
    const bool isGameObject = t[0] == "gameobject";
    const bool isComponent = t[0] == "component";
    const char* usage = isGameObject  ? "usage: gameobject NAME [id PATHID]"
                        : isComponent ? "usage: component CLASS [NAME] [id PATHID]"
                                      : "usage: object CLASS [NAME] [id PATHID]";
    std::vector<std::string> arguments(t.begin() + 1, t.end());
    // Stays 0 while no ID is given, which is unambiguous because an explicit 0 is refused.
    int64_t pathID = 0;
    // The ID is looked for at the end and cut off before the names are counted, so "object Mesh id
    // 5" is an unnamed Mesh with ID 5 and not one with too many names.
    if (arguments.size() >= 2 && arguments[arguments.size() - 2] == "id")
    {
        if (!ParseDescribedInteger(arguments.back(), INT32_MIN, INT32_MAX, pathID) || pathID == 0)
            return FormatString("'%s' is not a valid path ID (a 32-bit number other than 0)", arguments.back().c_str());
        arguments.resize(arguments.size() - 2);
    }
    if (arguments.empty() || arguments.size() > (isGameObject ? 1u : 2u))
        return usage;
    if (isComponent && file.lastGameObject < 0)
        return "a component follows the gameobject line of its game object";

    const std::string className = isGameObject ? std::string("GameObject") : arguments[0];
    const int classID = StringToClassID(className);
    // A class may be registered and still have no factory. Production needs one, so the error
    // comes here, with a line number.
    const RTTI* rtti = classID >= 0 ? GetClassRTTI(classID) : nullptr;
    if (rtti == nullptr || rtti->factory == nullptr)
        return FormatString("class '%s' is unknown or can not be produced", className.c_str());
    if (isComponent && !IsDerivedFromClassID(classID, kClassComponent))
        return FormatString("class '%s' is no component", className.c_str());

    std::string name;
    // The default name of a component includes its owner's: a Transform under House becomes
    // "House/Transform". A second unnamed one of the same class would repeat that name and is
    // refused below.
    if (isGameObject)
        name = arguments[0];
    else if (arguments.size() == 2)
        name = arguments[1];
    else
        name = isComponent ? file.objects[file.lastGameObject].name + "/" + className : className;
    if (name.empty())
        return "an object name can not be empty";
    const auto known = file.names.find(name);
    if (known != file.names.end())
        return FormatString("object name '%s' is used twice in '%s' (first on line %d)", name.c_str(), file.name.c_str(),
                            file.objects[known->second].line);
    if (pathID == 0)
    {
        // The next path ID after the highest of the file so far.
        const int64_t highest = file.pathIDs.empty() ? 0 : *file.pathIDs.rbegin();
        // The highest ID is held in 64 bits, and the top of the 32-bit range is refused here, so
        // adding 1 can not wrap.
        if (highest >= INT32_MAX)
            return "no path ID is left after the highest one; give this object its own with 'id PATHID'";
        // With 3 and 10 in use the next ID is 11, as gaps are not filled. If only negative IDs
        // exist, numbering starts at 1 and skips 0.
        pathID = highest < 1 ? 1 : highest + 1;
    }
    if (!file.pathIDs.insert(static_cast<int32_t>(pathID)).second)
        return FormatString("path ID %d is used twice", static_cast<int>(pathID));

    ObjectDescription object = NewObjectDescription(lineNumber, static_cast<int32_t>(pathID), classID, false);
    object.readable = true;
    object.name = name;
    // A component's name is just its key in the description and does not reach m_Name, nor does a
    // default name taken from the class.
    object.nameIsObjectName = isGameObject || (!isComponent && arguments.size() == 2);
    object.gameObject = isComponent ? file.lastGameObject : -1;
    // The index is taken before the object is added, so it is the place the object will have. The
    // owner's component list and the name map both store it.
    const int index = static_cast<int>(file.objects.size());
    if (isComponent)
        file.objects[file.lastGameObject].components.push_back(index);
    // A component keeps the current game object so that more can follow it, while any other object
    // ends the run. A component line after a mesh statement therefore needs a new gameobject line
    // first.
    file.lastGameObject = isGameObject ? index : isComponent ? file.lastGameObject : -1;
    file.names[name] = index;
    file.objects.push_back(std::move(object));
    return std::string();
}

// The object of a statement "KIND NAME WORD VALUE [id PATHID]" of class
// className, its VALUE stored in the field that field names; usage for a bad tail.
std::string ParseValueStatement(const std::vector<std::string>& t, const char* className, const char* usage, int lineNumber,
                                FileDescription& file, std::string ObjectDescription::*field)
{
    // The callers have checked for at least four tokens, which makes the reads of t[1] and t[3]
    // valid. Anything but four, or six with id in the fifth place, is a bad tail.
    std::vector<std::string> named = {"object", className, t[1]};
    if (t.size() == 6 && t[4] == "id")
        named.insert(named.end(), {"id", t[5]});
    else if (t.size() != 4)
        return usage;
    const std::string problem = ParseNamedObject(named, lineNumber, file);
    // The member is set on the last object, which is the one just added. On a problem nothing was
    // added, and the last object would be another one.
    if (problem.empty())
        file.objects.back().*field = t[3];
    return problem;
}

// "mesh NAME primitive KIND [id PATHID]".
std::string ParsePrimitiveMesh(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage =
        "usage: mesh NAME primitive cube|sphere|capsule|cylinder|plane|quad|icosahedron|icosphere|pyramid [id PATHID]";
    if (t.size() < 4 || t[2] != "primitive")
        return usage;
    // The kinds are checked while parsing so that an unknown one is reported with its line;
    // ProduceDescribedObjects passes the word to BuildPrimitiveMesh without testing a result.
    static const char* const kKinds[] = {"cube", "sphere",      "capsule",   "cylinder", "plane",
                                         "quad", "icosahedron", "icosphere", "pyramid"};
    bool known = false;
    for (const char* kind : kKinds)
        known = known || t[3] == kind;
    if (!known)
        return FormatString("mesh '%s': '%s' is no primitive (%s)", t[1].c_str(), t[3].c_str(), usage);
    return ParseValueStatement(t, "Mesh", usage, lineNumber, file, &ObjectDescription::primitive);
}

// "avatar NAME human|generic ROOT [rootmotion BONE] [id PATHID]".
std::string ParseAvatar(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage = "usage: avatar NAME human|generic ROOT [rootmotion BONE] [id PATHID]";
    if (t.size() < 4 || (t[2] != "human" && t[2] != "generic"))
        return usage;
    std::vector<std::string> named = {"object", "Avatar", t[1]};
    std::string rootMotion;
    // Options come as pairs of a word and its value, in any order.
    for (size_t i = 4; i < t.size(); i += 2)
    {
        if (i + 1 >= t.size())
            return usage;
        // The root-motion bone is accepted for generic avatars only; after human the word falls
        // through to the usage error.
        if (t[i] == "rootmotion" && t[2] == "generic")
            rootMotion = t[i + 1];
        else if (t[i] == "id")
            named.insert(named.end(), {"id", t[i + 1]});
        else
            return usage;
    }
    // The root must already be in this file. Objects are filled in description order, so an
    // earlier game object has its final data when the avatar is built.
    const auto root = file.names.find(t[3]);
    if (root == file.names.end() || file.objects[size_t(root->second)].classID != kClassGameObject)
        return FormatString("avatar '%s': '%s' is no game object described before", t[1].c_str(), t[3].c_str());
    const std::string problem = ParseNamedObject(named, lineNumber, file);
    if (problem.empty())
    {
        ObjectDescription& avatar = file.objects.back();
        avatar.avatarKind = t[2];
        avatar.avatarRoot = t[3];
        avatar.avatarRootMotion = rootMotion;
    }
    return problem;
}

// The avatar of an avatar statement, from its game object's hierarchy as filled.
bool BuildDescribedAvatar(FileDescription& file, ObjectDescription& object, std::string& error)
{
    // Relies on ParseAvatar for the name and the class, so neither the lookup nor the cast is
    // tested again. Runs inside the fill loop after the avatar's own fields, and reads the live
    // transforms, which carry their described poses only if they were filled before it.
    GameObject* root = static_cast<GameObject*>(file.objects[size_t(file.names[object.avatarRoot])].object);
    HumanDescription description;
    AvatarBuildOptions options;
    options.avatarType = object.avatarKind == "human" ? 3 : 2;
    options.restrictToSkeleton = options.avatarType == 3;
    if (options.avatarType == 3)
    {
        const std::vector<std::string> boneNames = HumanTrait::GetBoneNames();
        NamedTransforms transforms;
        // A game object without a transform leaves the list empty, and the builder gets a
        // description with no bones.
        if (Transform* transform = static_cast<Transform*>(root->QueryTransform()))
            AvatarBuilder::CollectTransforms(*transform, transforms, {});
        for (const NamedTransform& entry : transforms)
        {
            // Mapping is by exact name, case included: a transform called "Hips" becomes that
            // bone, while "hips" stays in the skeleton unmapped.
            for (const std::string& bone : boneNames)
                if (bone == entry.name)
                    description.human.push_back(HumanBone{entry.name, bone, HumanLimit()});
            // Every collected transform goes into the skeleton with its local pose, whether or not
            // it matched a human bone.
            SkeletonBone bone;
            bone.name = entry.name;
            bone.position = entry.transform->GetLocalPosition();
            bone.rotation = entry.transform->GetLocalRotation();
            bone.scale = entry.transform->GetLocalScale();
            description.skeleton.push_back(bone);
        }
    }
    else
        description.rootMotionBoneName = object.avatarRootMotion;
    std::string message;
    AvatarBuilder::BuildAvatar(message, *static_cast<Avatar*>(object.object), *root, description, options);
    // An empty message is the one sign of success that is used here; any text from the builder
    // counts as failure.
    if (!message.empty())
        error = FormatString("line %d: %s", object.line, message.c_str());
    return message.empty();
}

// "navmesh NAME level LEVEL [id PATHID]".
std::string ParseNavMesh(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage = "usage: navmesh NAME level plane|street|grid|links|open [id PATHID]";
    if (t.size() < 4 || t[2] != "level")
        return usage;
    NavMeshBakeInput input;
    // Builds the level just to learn whether its name is known. The result is dropped, and the
    // slow baking waits until the object is filled.
    if (!MakeNavMeshTestLevel(t[3], input))
        return FormatString("navmesh '%s': '%s' is no test level (%s)", t[1].c_str(), t[3].c_str(), usage);
    return ParseValueStatement(t, "NavMesh", usage, lineNumber, file, &ObjectDescription::navMeshLevel);
}

// The tile set of a test level, baked once per process.
const std::vector<uint8_t>& BakedNavMeshLevel(const std::string& level, std::string& error)
{
    // Keyed by level name and kept until the process ends. The returned reference stays valid when
    // more levels are added, because a std::map does not move its elements.
    static std::map<std::string, std::vector<uint8_t>> baked;
    auto found = baked.find(level);
    if (found != baked.end())
        return found->second;
    NavMeshBakeInput input;
    // The result is not tested since ParseNavMesh has already accepted the name through the same
    // function.
    MakeNavMeshTestLevel(level, input);
    std::vector<uint8_t> blob = BakeNavMeshTileSet(input, &error);
    // A failed bake is not stored, so a later request tries again. The function returns a
    // reference, hence the static empty vector.
    if (blob.empty())
    {
        static const std::vector<uint8_t> kNone;
        return kNone;
    }
    return baked.emplace(level, std::move(blob)).first->second;
}

// "texture NAME generated KIND [id PATHID]" or "texture NAME file PATH [id PATHID]".
std::string ParseTexture(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage = "usage: texture NAME generated attenuation|spotcookie [id PATHID], or texture NAME file PATH [id PATHID]";
    if (t.size() < 4 || (t[2] != "generated" && t[2] != "file"))
        return usage;
    if (t[2] == "generated" && t[3] != "attenuation" && t[3] != "spotcookie")
        return FormatString("texture '%s': '%s' is no generated texture (%s)", t[1].c_str(), t[3].c_str(), usage);
    if (t[2] == "file" && t[3].empty())
        return FormatString("texture '%s': the file name is empty", t[1].c_str());
    // One class serves both forms. The member chosen here decides whether the object is later
    // filled from a PNG file or from a builtin generator.
    return ParseValueStatement(t, "Texture2D", usage, lineNumber, file,
                               t[2] == "file" ? &ObjectDescription::imageFile : &ObjectDescription::generatedTexture);
}

// "terrain NAME heights PATH [id PATHID]".
std::string ParseTerrain(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage = "usage: terrain NAME heights PATH [id PATHID]";
    if (t.size() < 4 || t[2] != "heights")
        return usage;
    if (t[3].empty())
        return FormatString("terrain '%s': the file name is empty", t[1].c_str());
    return ParseValueStatement(t, "TerrainData", usage, lineNumber, file, &ObjectDescription::heightsFile);
}

// One field line made by a statement, as if written after it.
std::string AddStatementField(ObjectDescription& object, int lineNumber, const std::string& path, const std::string& value)
{
    // Runs a generated value through the same tokenizer as typed lines, so names inside it must be
    // quoted with QuotedToken first. The field joins the end of the list, and a line the user
    // types afterwards is assigned later and wins.
    FieldAssignment assignment{lineNumber, path, {}};
    std::string problem;
    if (!TokenizeReadableLine(value, lineNumber, assignment.value, problem))
        return problem;
    object.fields.push_back(std::move(assignment));
    return std::string();
}

// A name as one quoted token of a field line.
std::string QuotedToken(const std::string& text)
{
    // Puts a backslash before quotes and backslashes so that the tokenizer gives back the same
    // text: a name a"b becomes "a\"b" with its outer quotes.
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// "font NAME file PATH [size N] [id PATHID]": the glyph texture, the text material
// and the dynamic font, with the metrics FreeType reads from the file.
std::string ParseFont(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage = "usage: font NAME file PATH [size N] [id PATHID]";
    if (t.size() < 4 || t[2] != "file" || t[1].empty())
        return usage;
    int64_t size = 16;
    // The id option is held back for the font. The texture and the material are added first under
    // automatic IDs, so the font's own ID must differ from those two.
    std::vector<std::string> fontID;
    for (size_t i = 4; i < t.size(); i += 2)
    {
        if (i + 1 >= t.size())
            return usage;
        if (t[i] == "size")
        {
            if (!ParseDescribedInteger(t[i + 1], 1, 500, size))
                return FormatString("font '%s': size '%s' is no whole number of pixels from 1 to 500", t[1].c_str(),
                                    t[i + 1].c_str());
        }
        else if (t[i] == "id")
            fontID = {"id", t[i + 1]};
        else
            return usage;
    }
    const std::string& name = t[1];
    const std::string& path = t[3];
    std::string contents;
    // The file is read during parsing because the metrics become ordinary field values. The font
    // data itself is named by its path in m_FontData and read when that field is assigned.
    if (path.empty() || !ReadWholeFileToString(contents, path))
        return FormatString("font '%s': the file '%s' can not be read", name.c_str(), path.c_str());
    ImportedFontMetrics metrics;
    std::string why;
    if (!MeasureFontFile(std::vector<uint8_t>(contents.begin(), contents.end()), int(size), metrics, why))
        return FormatString("font '%s': '%s': %s", name.c_str(), path.c_str(), why.c_str());

    const std::string textureName = name + " Texture", materialName = name + " Material";
    // Texture, material and font are added in this order so that the font ends up last in the
    // file, where the FIELD lines after the statement reach it.
    std::string problem = ParseNamedObject({"object", "Texture2D", textureName}, lineNumber, file);
    if (!problem.empty())
        return problem;
    // One empty Alpha8 texel: the font makes the texture it needs when it loads.
    const char* const kTextureFields[][2] = {{"m_Width", "1"},         {"m_Height", "1"},     {"m_CompleteImageSize", "1"},
                                             {"m_TextureFormat", "1"}, {"m_ImageCount", "1"}, {"\"image data\"", "[0]"}};
    // The longer names are just keys that keep the three apart within the file. This field
    // replaces the name taken from the key, so the texture is called the same as the font.
    problem = AddStatementField(file.objects.back(), lineNumber, "m_Name", QuotedToken(name));
    for (const auto& field : kTextureFields)
        if (problem.empty())
            problem = AddStatementField(file.objects.back(), lineNumber, field[0], field[1]);
    if (problem.empty())
        problem = ParseNamedObject({"object", "Material", materialName}, lineNumber, file);
    if (!problem.empty())
        return problem;
    // The reference holds only until the next object is added, as that may move the vector. It is
    // not used after the font's ParseNamedObject call below.
    ObjectDescription& material = file.objects.back();
    problem = AddStatementField(material, lineNumber, "m_Name", QuotedToken(name));
    if (problem.empty())
        problem = AddStatementField(material, lineNumber, "m_Shader", QuotedToken("builtin:GUI/Text Shader"));
    // Gives the material a single texture entry, _MainTex, which refers to the glyph texture by
    // its description name, with unit scale and no offset.
    if (problem.empty())
        problem =
            AddStatementField(material, lineNumber, "m_SavedProperties",
                              "{m_TexEnvs = [{first = {name = _MainTex}, second = {m_Texture = " + QuotedToken(textureName) +
                                  ", m_Scale = [1, 1], m_Offset = [0, 0]}}]}");
    std::vector<std::string> named = {"object", "Font", name};
    named.insert(named.end(), fontID.begin(), fontID.end());
    if (problem.empty())
        problem = ParseNamedObject(named, lineNumber, file);
    if (!problem.empty())
        return problem;
    ObjectDescription& font = file.objects.back();
    // Nine significant digits are enough for a float to read back unchanged. The material and
    // texture are given by their description names and resolved when the font is filled.
    const std::string fields[][2] = {{"m_ConvertCase", "-2"},
                                     {"m_FontSize", std::to_string(size)},
                                     {"m_LineSpacing", FormatString("%.9g", metrics.lineSpacing)},
                                     {"m_Ascent", FormatString("%.9g", metrics.ascent)},
                                     {"m_DefaultMaterial", QuotedToken(materialName)},
                                     {"m_Texture", QuotedToken(textureName)},
                                     {"m_FontNames", "[" + QuotedToken(metrics.familyName) + "]"},
                                     {"m_FontData", "file " + QuotedToken(path)}};
    // After the first problem the remaining fields are skipped, and the text of that problem is
    // returned.
    for (const auto& field : fields)
        if (problem.empty())
            problem = AddStatementField(font, lineNumber, field[0], field[1]);
    return problem;
}

// "sprite NAME texture TEXTURE rect X Y WIDTH HEIGHT [pivot X Y] [pixelsperunit N]
// [extrude N] [mesh tight|full] [border L B R T] [id PATHID]".
std::string ParseSprite(const std::vector<std::string>& t, int lineNumber, FileDescription& file)
{
    const char* usage =
        "usage: sprite NAME texture TEXTURE rect X Y WIDTH HEIGHT [pivot X Y] [pixelsperunit N] [extrude N] "
        "[mesh tight|full] [border L B R T] [id PATHID]";
    if (t.size() < 2)
        return usage;
    ObjectDescription::SpriteImport import;
    std::vector<std::string> named = {"object", "Sprite", t[1]};
    bool hasTexture = false, hasRect = false;
    // Reads count numbers from position at. On failure it sets problem and returns false, so the
    // condition it stands in fails and control runs down to the last branch of the chain, which
    // returns that text.
    auto numbers = [&](size_t at, int count, float* out, std::string& problem) {
        if (at + count > t.size())
        {
            problem = usage;
            return false;
        }
        for (int i = 0; i < count; ++i)
        {
            double value = 0.0;
            std::string why;
            if (!ParseDescribedReal(t[at + i], true, value, why) || !std::isfinite(value))
            {
                problem = FormatString("sprite '%s': '%s' is no finite number", t[1].c_str(), t[at + i].c_str());
                return false;
            }
            out[i] = static_cast<float>(value);
        }
        return true;
    };
    std::string problem;
    // There is no step in the loop header: each branch moves on by its own length, such as 5 for
    // rect with its four numbers and 3 for pivot with two.
    for (size_t i = 2; i < t.size();)
    {
        const std::string& key = t[i];
        float values[4] = {};
        if (key == "texture" && i + 1 < t.size())
        {
            import.texture.text = t[i + 1];
            import.texture.line = lineNumber;
            hasTexture = true;
            i += 2;
        }
        else if (key == "rect" && numbers(i + 1, 4, values, problem))
        {
            import.rect = Rectf(values[0], values[1], values[2], values[3]);
            hasRect = true;
            i += 5;
        }
        else if (key == "pivot" && numbers(i + 1, 2, values, problem))
        {
            import.pivot = Vector2f(values[0], values[1]);
            i += 3;
        }
        else if (key == "pixelsperunit" && numbers(i + 1, 1, values, problem))
        {
            // Pixels per unit has to be positive, so 0 is refused together with negative values.
            if (!(values[0] > 0.0f))
                return "sprite pixels per unit must be above 0";
            import.pixelsPerUnit = values[0];
            i += 2;
        }
        else if (key == "extrude" && i + 1 < t.size())
        {
            int64_t extrude = 0;
            if (!ParseDescribedInteger(t[i + 1], 0, UINT32_MAX, extrude))
                return FormatString("sprite '%s': extrude '%s' is no unsigned 32-bit number", t[1].c_str(), t[i + 1].c_str());
            import.extrude = static_cast<uint32_t>(extrude);
            i += 2;
        }
        else if (key == "mesh" && i + 1 < t.size() && (t[i + 1] == "tight" || t[i + 1] == "full"))
        {
            import.meshType = t[i + 1] == "tight" ? kSpriteMeshTypeTight : kSpriteMeshTypeFullRect;
            i += 2;
        }
        else if (key == "border" && numbers(i + 1, 4, values, problem))
        {
            import.border = Vector4f(values[0], values[1], values[2], values[3]);
            i += 5;
        }
        else if (key == "id" && i + 1 < t.size())
        {
            named.push_back("id");
            named.push_back(t[i + 1]);
            i += 2;
        }
        else
            return problem.empty() ? usage : problem;
    }
    // The options may come in any order, so the two required ones are tracked by flags and tested
    // at the end.
    if (!hasTexture || !hasRect)
        return usage;
    const Rectf& r = import.rect;
    // Only the lower bounds can be tested here. The texture has no size until its object is
    // filled, and ImportSprite checks the right and top edges then.
    if (r.x < 0.0f || r.y < 0.0f || r.width < 0.0f || r.height < 0.0f)
        return FormatString("sprite '%s': the rectangle lies outside the texture", t[1].c_str());
    const std::string named_problem = ParseNamedObject(named, lineNumber, file);
    if (!named_problem.empty())
        return named_problem;
    file.objects.back().sprite = import;
    return std::string();
}

// "FIELD = VALUE"; a value whose brackets are still open goes on over the next lines.
std::string ParseAssignment(const std::string& line, int& lineNumber, const std::function<bool(std::string&)>& readLine,
                            ObjectDescription& object)
{
    // Searches for the first equals sign outside quotes, so in "a=b" = 3, with the name quoted,
    // the split is at the second sign.
    size_t equals = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size() && equals == std::string::npos; ++i)
    {
        // Inside quotes a backslash also takes the next character with it, so an escaped quote
        // does not end the name.
        if (line[i] == '\\' && quoted)
            ++i;
        else if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '=' && !quoted)
            equals = i;
    }
    if (equals == std::string::npos)
        return FormatString("the fields of %s '%s' are written FIELD = VALUE", ClassIDToString(object.classID).c_str(),
                            object.name.c_str());
    const size_t first = line.find_first_not_of(" \t");
    // Searches back from just before the sign. When the line begins with the sign, first is not
    // below equals and the path becomes empty.
    const size_t last = line.find_last_not_of(" \t", equals == 0 ? 0 : equals - 1);
    FieldAssignment assignment{
        lineNumber, first < equals && last != std::string::npos ? line.substr(first, last + 1 - first) : std::string(), {}};
    std::string problem;
    if (!TokenizeReadableLine(line.substr(equals + 1), lineNumber, assignment.value, problem))
        return problem;
    // Counts the brackets still open over all tokens read so far. After "[1, {x = 2" the depth is
    // 2, and two closing brackets are needed to finish the value.
    auto depth = [&]() {
        int open = 0;
        for (const DescribedToken& token : assignment.value)
            open += token.Is("[") || token.Is("{") ? 1 : token.Is("]") || token.Is("}") ? -1 : 0;
        return open;
    };
    std::string next;
    while (depth() > 0)
    {
        // Reading through Parse's own function moves the shared line counter on, so the
        // continuation tokens carry their true lines and Parse goes on after the value. Running
        // out of lines with a bracket open is reported with the line where the value began.
        if (!readLine(next))
            return FormatString("the value of '%s' is not closed (it starts on line %d)", assignment.path.c_str(),
                                assignment.line);
        if (!TokenizeReadableLine(next, lineNumber, assignment.value, problem))
            return problem;
    }
    object.fields.push_back(std::move(assignment));
    return std::string();
}

bool Parse(const std::string& description, std::vector<FileDescription>& files, std::vector<BundleDescription>& bundles,
           std::string& error)
{
    std::vector<std::string> t;
    size_t lineStart = 0;
    int lineNumber = 0;
    // Shared with ParseAssignment, which draws continuation lines from the same position. The next
    // line starts one past the line break, so text that ends in a break yields one last empty
    // line, which is skipped.
    const std::function<bool(std::string&)> readLine = [&](std::string& text) {
        if (lineStart > description.size())
            return false;
        size_t lineEnd = description.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = description.size();
        text = description.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        ++lineNumber;
        return true;
    };
    std::string line;
    while (readLine(line))
    {
        std::string problem;
        // This first pass serves to find the statement word and skip blank and comment lines. A
        // field line is split again from its raw text by ParseAssignment, with the tokenizer for
        // values.
        if (!Tokenize(line, t, problem))
        {
            error = FormatString("line %d: %s", lineNumber, problem.c_str());
            return false;
        }
        if (t.empty())
            continue;

        int64_t value = 0;
        // Remembered because a bracketed value moves lineNumber on; the error below must name the
        // line where the statement began.
        const int statementLine = lineNumber;
        // The order of these tests matters. After a readable object, musclecurve comes first, then
        // anything that starts no new object is a field, and only then is the word looked up as a
        // statement.
        if (!files.empty() && !files.back().objects.empty() && files.back().objects.back().readable && t[0] == "musclecurve")
            problem = ParseMuscleCurve(t, files.back().objects.back());
        else if (!files.empty() && !files.back().objects.empty() && files.back().objects.back().readable && !StartsObject(t[0]))
            problem = ParseAssignment(line, lineNumber, readLine, files.back().objects.back());
        else if (!IsStatement(t[0]))
            problem = FormatString("unknown statement '%s'", t[0].c_str());
        else if (t[0] == "file")
        {
            // A quoted empty name arrives as an empty token, so the count alone is not enough.
            if (t.size() < 2 || t[1].empty())
                problem = "file needs a name";
            else if (!IsPathInsideFolder(t[1]))
                problem = FormatString("file name '%s' leads outside the output folder (absolute, or with \"..\")", t[1].c_str());
            else
            {
                // The persistent manager and case-insensitive file systems take such names for one file.
                for (const FileDescription& other : files)
                {
                    // The names are compared in lower case, so "Level0" after "level0" is refused;
                    // the exact comparison only chooses the wording.
                    if (ToLowerASCII(other.name) == ToLowerASCII(t[1]))
                        problem = other.name == t[1] ? FormatString("file '%s' is described twice", t[1].c_str())
                                                     : FormatString("file '%s' differs from '%s' only in case", t[1].c_str(),
                                                                    other.name.c_str());
                }
                FileDescription file;
                file.line = lineNumber;
                file.name = t[1];
                // The file joins the list once its name and options are accepted. From then on it
                // is the current file.
                if (problem.empty() && ParseFileOptions(t, file, problem))
                    files.push_back(std::move(file));
            }
        }
        else if (files.empty())
            problem = "a file statement must come first";
        else if (t[0] == "bundle")
        {
            if (t.size() < 4 || (t[2] != "raw" && t[2] != "web"))
                problem = "usage: bundle NAME raw|web FILE...";
            else if (!IsPathInsideFolder(t[1]))
                problem =
                    FormatString("bundle name '%s' leads outside the output folder (absolute, or with \"..\")", t[1].c_str());
            else
            {
                BundleDescription bundle;
                bundle.line = lineNumber;
                bundle.name = t[1];
                bundle.compressed = t[2] == "web";
                bundle.files.assign(t.begin() + 3, t.end());
                // Bundles can hold only files described above them, and the names must match
                // exactly, case included.
                for (const std::string& name : bundle.files)
                {
                    bool described = false;
                    for (const FileDescription& file : files)
                        described = described || file.name == name;
                    if (!described)
                        problem = FormatString("bundle file '%s' is not described before", name.c_str());
                }
                if (problem.empty())
                    bundles.push_back(std::move(bundle));
            }
            // A component line can not continue a game object across a bundle statement.
            files.back().lastGameObject = -1;
        }
        else if (t[0] == "gameobject" || t[0] == "component" ||
                 (t[0] == "object" && t.size() >= 2 && !ParseDescribedInteger(t[1], INT64_MIN, INT64_MAX, value)))
            problem = ParseNamedObject(t, lineNumber, files.back());
        else if (t[0] == "sprite")
            problem = ParseSprite(t, lineNumber, files.back());
        else if (t[0] == "mesh")
            problem = ParsePrimitiveMesh(t, lineNumber, files.back());
        else if (t[0] == "navmesh")
            problem = ParseNavMesh(t, lineNumber, files.back());
        else if (t[0] == "avatar")
            problem = ParseAvatar(t, lineNumber, files.back());
        else if (t[0] == "texture")
            problem = ParseTexture(t, lineNumber, files.back());
        else if (t[0] == "font")
            problem = ParseFont(t, lineNumber, files.back());
        else if (t[0] == "terrain")
            problem = ParseTerrain(t, lineNumber, files.back());
        else if (t[0] == "object" || t[0] == "stripped")
        {
            const bool stripped = t[0] == "stripped";
            int classID = -1;
            // The low-level form. The path ID stays in value for the duplicate test and the new
            // object below; a stripped entry has no class token, hence the two counts.
            if (t.size() != (stripped ? 2u : 3u) || !ParseDescribedInteger(t[1], INT32_MIN, INT32_MAX, value) || value == 0)
                problem = stripped ? "usage: stripped PATHID (not 0)" : "usage: object PATHID CLASS (path ID not 0)";
            else if (!stripped)
            {
                classID = ClassIDFromToken(t[2]);
                const RTTI* rtti = classID >= 0 ? GetClassRTTI(classID) : nullptr;
                if (rtti == nullptr || rtti->factory == nullptr)
                    problem = FormatString("class '%s' is unknown or can not be produced", t[2].c_str());
            }
            // Named objects enter their IDs in the same set, so the two forms can share a file
            // without clashing.
            if (problem.empty() && !files.back().pathIDs.insert(static_cast<int32_t>(value)).second)
                problem = FormatString("path ID %d is used twice", static_cast<int>(value));
            if (problem.empty())
                files.back().objects.push_back(NewObjectDescription(lineNumber, static_cast<int32_t>(value), classID, stripped));
            files.back().lastGameObject = -1;
        }
        else if (files.back().objects.empty() || files.back().objects.back().stripped)
            problem = "field lines belong to an object";
        else
            EncodeField(t, files.back(), files.back().objects.back().bytes, problem);

        // Most branches report through the problem text, EncodeField included, whose return value
        // is not looked at above. A problem left empty counts as success.
        if (!problem.empty())
        {
            error = FormatString("line %d: %s", statementLine, problem.c_str());
            return false;
        }
    }
    if (files.empty())
    {
        error = FormatString("line %d: the description holds no file statement", lineNumber);
        return false;
    }
    return true;
}

// Uses the same file name and path ID that ProduceDescribedObjects creates the object with, so it
// gives the right ID even before the object exists.
InstanceID InstanceIDOf(const FileDescription& file, const ObjectDescription& object)
{
    return GetPersistentManager().GetInstanceIDFromPathAndLocalID(file.name, object.pathID);
}

// An array rather than a pointer, so that sizeof gives its length: nine with the terminator, and
// the eight characters of the prefix after subtracting one.
const char kBuiltinPrefix[] = "builtin:";

// A named object for a reference field: NAME in the same file, FILE:NAME or
// builtin:NAME. A game object stands for its one component of the field's class.
bool ResolveReference(const std::vector<FileDescription>& files, size_t fileIndex, BuiltinNames& builtins,
                      const DescribedToken& token, const std::string& referenceType, int32_t& id, std::string& why)
{
    const FileDescription* file = &files[fileIndex];
    std::string name = token.text;
    const size_t colon = name.find(':');
    bool otherFile = false;
    // The part before the first colon counts as a file only if a described file has that name.
    // "level1:Ball" becomes Ball in level1, while a name such as "a:b" without a file "a" is
    // looked up whole in the current file.
    if (colon != std::string::npos)
    {
        for (const FileDescription& other : files)
        {
            if (other.name == name.substr(0, colon))
            {
                file = &other;
                name = name.substr(colon + 1);
                otherFile = true;
                break;
            }
        }
    }
    // "PPtr<Class>", or "PPtr<$Class>" in a script's fields: a class the registry
    // does not know (a script class) is not checked.
    std::string baseName = referenceType.substr(5, referenceType.size() - 6);
    // By now the "PPtr<" in front and the ">" behind are cut off: the 15 characters of
    // "PPtr<Transform>" leave the 9 of "Transform". The mark for script fields goes as well.
    if (!baseName.empty() && baseName[0] == '$')
        baseName.erase(0, 1);
    const int baseClassID = StringToClassID(baseName);
    // A described file called "builtin" keeps its own names.
    if (!otherFile && name.rfind(kBuiltinPrefix, 0) == 0)
    {
        // A builtin object is searched by name and class together, so a field whose class is
        // unknown can not name one.
        if (baseClassID < 0)
        {
            why = FormatString("'%s': a builtin object is named for a field of an engine class's reference", name.c_str());
            return false;
        }
        return builtins.Find(name.substr(sizeof(kBuiltinPrefix) - 1), baseClassID, id, why);
    }
    const auto found = file->names.find(name);
    if (found == file->names.end())
    {
        why = FormatString("unknown object name '%s' in '%s'", name.c_str(), file->name.c_str());
        return false;
    }
    const ObjectDescription* target = &file->objects[found->second];
    // An object whose class fits is taken as it is. Otherwise the target must be a game object and
    // the field must take a component class.
    if (baseClassID >= 0 && !IsDerivedFromClassID(target->classID, baseClassID))
    {
        const ObjectDescription* component = nullptr;
        int matches = 0;
        if (target->classID == kClassGameObject && IsDerivedFromClassID(baseClassID, kClassComponent))
        {
            // Counts every component whose class derives from the one wanted. A field that takes
            // any Component finds two on a game object with a Transform and a second component,
            // and the choice is left to the description.
            for (int index : target->components)
            {
                if (IsDerivedFromClassID(file->objects[index].classID, baseClassID))
                {
                    component = &file->objects[index];
                    ++matches;
                }
            }
            if (matches > 1)
            {
                why = FormatString("game object '%s' has %d %s components: name the one meant", name.c_str(), matches,
                                   baseName.c_str());
                return false;
            }
        }
        // Reached with no match when the target is no game object, when the field takes no
        // component, or when the game object has none of that class.
        if (component == nullptr)
        {
            why = FormatString("wrong type: '%s' is a %s, the field takes a %s", name.c_str(),
                               ClassIDToString(target->classID).c_str(), baseName.c_str());
            return false;
        }
        target = component;
    }
    // The file is the one the name was found in, not the one the reference stands in, as the ID
    // depends on both file and path ID.
    id = InstanceIDOf(*file, *target);
    return true;
}

// The object's bytes: a freshly reset object's fields, its name, its game-object links,
// then the described fields.
bool IsScriptComponent(const ObjectDescription& object) { return IsDerivedFromClassID(object.classID, kClassMonoBehaviour); }

// The top-level field name of a path ("m_LocalPosition" of "m_LocalPosition.x").
std::string TopFieldName(const std::string& path)
{
    // A quoted name ends at the next quote and may hold spaces or dots; without a closing quote
    // the rest of the text is taken.
    if (!path.empty() && path[0] == '"')
    {
        const size_t close = path.find('"', 1);
        return path.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    // Cuts at the first dot or bracket, so "m_Children[0].m_Name" gives "m_Children". A path with
    // neither is returned whole.
    return path.substr(0, path.find_first_of(".["));
}

// Makes a sprite statement's sprite from its texture, which must be filled already.
bool ImportSprite(const std::vector<FileDescription>& files, size_t fileIndex, BuiltinNames& builtins, ObjectDescription& object,
                  std::string& error)
{
    // Called only when the statement's data is present, so the optional is read without a test.
    const ObjectDescription::SpriteImport& import = *object.sprite;
    int32_t id = 0;
    std::string why;
    if (!ResolveReference(files, fileIndex, builtins, import.texture, "PPtr<Texture2D>", id, why))
    {
        error = FormatString("line %d: %s", object.line, why.c_str());
        return false;
    }
    // The resolver returns just an ID, but the description record is needed to learn whether the
    // texture was filled. A builtin texture resolves and is still found in no file here, so it
    // ends in the error below.
    const ObjectDescription* described = nullptr;
    for (const FileDescription& file : files)
        for (const ObjectDescription& candidate : file.objects)
            if (candidate.object != nullptr && candidate.object->GetInstanceID() == id)
                described = &candidate;
    Texture2D* texture = described != nullptr ? static_cast<Texture2D*>(described->object) : nullptr;
    // Production makes all objects before filling, so a texture described after the sprite exists
    // but is still empty. The filled flag tells the two states apart.
    if (texture == nullptr || !described->filled)
    {
        error = FormatString("line %d: the texture '%s' of a sprite is described before it", object.line,
                             import.texture.text.c_str());
        return false;
    }
    const Rectf& r = import.rect;
    // The sums are made in double so that a small excess is not lost to float rounding. For a
    // texture 64 wide, x 32 with width 32 is allowed and width 33 is not.
    if (double(r.x) + r.width > texture->GetDataWidth() || double(r.y) + r.height > texture->GetDataHeight())
    {
        error = FormatString("line %d: the rectangle of sprite '%s' reaches past its %dx%d texture", object.line,
                             object.name.c_str(), texture->GetDataWidth(), texture->GetDataHeight());
        return false;
    }
    // The texture's pixels have to be in place by now, because a tight mesh is made over the
    // visible ones.
    static_cast<Sprite*>(object.object)
        ->Initialize(texture, r, import.pivot, import.pixelsPerUnit, import.extrude, import.meshType, import.border);
    return true;
}

// Builds the object's bytes in layers: reset defaults, the name and game object links, the
// described fields, then a baked navmesh. A later layer replaces an earlier one. The live object
// gets the result only when ReadDescribedBytes runs. Script components with the scripting module
// go through this twice, the second time with setScriptFieldsAside false, when their full set of
// fields is known.
bool FillNamedObject(const std::vector<FileDescription>& files, size_t fileIndex, BuiltinNames& builtins,
                     ObjectDescription& object, std::string& error, bool setScriptFieldsAside = true)
{
    const FileDescription& file = files[fileIndex];
    object.object->Reset();
    // The tree comes from this very object, not just its class, so a script component whose script
    // is attached shows the script's fields too.
    TypeTree tree;
    BuildTypeTreeForObject(*object.object, tree, 0);
    std::vector<uint8_t> defaults;
    // The defaults are the object's own serialized form, decoded with the tree just built; the two
    // must describe the same state of the object, so nothing may change it in between.
    SerializeObjectToBytes(*object.object, defaults, 0);
    ObjectFieldValues values;
    std::string why;
    bool ok = values.Read(tree, defaults, why);
    // Until the script component has read its script, its class's fields are unknown.
    if (ok && setScriptFieldsAside && IsScriptComponent(object) && AreDataWriterScriptsRunning())
    {
        std::vector<FieldAssignment> native;
        // A field the native tree does not know is assumed to belong to the script and is judged
        // in the second pass. Both lists keep the written order.
        for (FieldAssignment& field : object.fields)
            (values.FindField(TopFieldName(field.path).c_str()) != nullptr ? native : object.scriptFields).push_back(field);
        object.fields.swap(native);
    }

    // Set before the described fields, so an explicit m_Name line wins. The pointer is null for a
    // class without the field, which is then left without a name.
    FieldValue* name = values.FindField("m_Name");
    if (ok && object.nameIsObjectName && name != nullptr)
        ObjectFieldValues::SetText(*name, object.name);
    FieldValue* owner = values.FindField("m_GameObject");
    // Makes the link from the component's side; the loop below makes it from the game object's
    // side. Both are needed for the pair to agree after loading.
    if (ok && object.gameObject >= 0 && owner != nullptr)
        ObjectFieldValues::SetReference(*owner, InstanceIDOf(file, file.objects[object.gameObject]));
    FieldValue* list = values.FindField("m_Component");
    for (size_t i = 0; ok && i < object.components.size(); ++i)
    {
        const ObjectDescription& component = file.objects[object.components[i]];
        const InstanceID id = InstanceIDOf(file, component);
        // An element is (class ID, reference) or the reference alone.
        FieldValue* element = list != nullptr ? ObjectFieldValues::AppendElement(*list) : nullptr;
        // Tries the element as a plain reference first. If that fails it must be a pair, whose
        // first part takes the component's class ID and whose second takes the reference.
        ok = element != nullptr &&
             (ObjectFieldValues::SetReference(*element, id) ||
              (element->children.size() == 2 && ObjectFieldValues::SetInteger(element->children[0], component.classID) &&
               ObjectFieldValues::SetReference(element->children[1], id)));
        if (!ok)
            why = FormatString("class '%s' keeps no component list", ClassIDToString(object.classID).c_str());
    }
    const ReferenceResolver resolve = [&](const DescribedToken& token, const std::string& type, int32_t& id,
                                          std::string& problem) {
        return ResolveReference(files, fileIndex, builtins, token, type, id, problem);
    };
    // Follows the field being assigned so that the error names its line. Until the first field,
    // the object's own line stands in.
    int line = object.line;
    for (size_t i = 0; ok && i < object.fields.size(); ++i)
    {
        line = object.fields[i].line;
        // The range check reads the value just stored, so it has to come after Assign and is
        // skipped when that fails.
        ok = values.Assign(object.fields[i].path, object.fields[i].value, resolve, why) &&
             CheckRangedFloat(object.classID, values, object.fields[i].path, why);
    }
    // Comes after the field lines, so the baked tiles replace anything a line gave to m_MeshData.
    if (ok && !object.navMeshLevel.empty())
    {
        line = object.line;
        std::string bakeError;
        const std::vector<uint8_t>& blob = BakedNavMeshLevel(object.navMeshLevel, bakeError);
        FieldValue* data = values.FindField("m_MeshData");
        if (blob.empty())
        {
            why = FormatString("navmesh '%s': baking level '%s' failed (%s)", object.name.c_str(), object.navMeshLevel.c_str(),
                               bakeError.c_str());
            ok = false;
        }
        else if (data == nullptr || !ObjectFieldValues::SetBytes(*data, blob))
        {
            why = FormatString("class '%s' keeps no m_MeshData bytes", ClassIDToString(object.classID).c_str());
            ok = false;
        }
    }
    if (!ok)
    {
        error = FormatString("line %d: %s", line, why.c_str());
        return false;
    }
    // Remembered outside the object because AttachDescribedScript needs the script's ID before the
    // second pass can build the full tree.
    if (FieldValue* script = IsScriptComponent(object) ? values.FindField("m_Script") : nullptr)
        ObjectFieldValues::GetReference(*script, object.scriptID);
    // A stored compressed clip keeps its rotations in packed records, which no one
    // describes by hand: the clip takes them as plain curves and packs them as it is written.
    FieldValue* compressed = object.classID == kClassAnimationClip ? values.FindField("m_Compressed") : nullptr;
    // The flag is noted and then cleared in the values, so that the clip first loads its rotations
    // as plain curves. ReadDescribedBytes turns compression on afterwards.
    object.compressedClip = compressed != nullptr && !compressed->data.empty() && compressed->data[0] != 0;
    if (object.compressedClip)
        compressed->data[0] = 0;
    values.Write(object.bytes);
    return true;
}

// Can be called for a partly produced set and more than once: entries without an object are
// skipped, and each pointer is cleared once its object is gone.
void DestroyDescribedObjects(std::vector<FileDescription>& files)
{
    for (FileDescription& file : files)
    {
        for (ObjectDescription& object : file.objects)
        {
            // Written files are the truth from now on: the IDs are forgotten with the objects.
            if (object.object != nullptr)
                DestroyObject(object.object);
            object.object = nullptr;
        }
    }
}

// The object reads the described bytes; the class must read exactly them back.
bool ReadDescribedBytes(ObjectDescription& object, std::string& error)
{
    // Loading comes first, since it sets the clip's muscle constant from the bytes; curves added
    // earlier would be replaced.
    DeserializeObjectFromBytes(*object.object, object.bytes, 0);
    if (!object.muscleCurves.empty())
    {
        std::string why;
        if (!FillMuscleClipCurves(*static_cast<AnimationClip*>(object.object), object.muscleCurves, why))
        {
            error = FormatString("line %d: clip '%s': %s", object.line, object.name.c_str(), why.c_str());
            return false;
        }
    }
    // Compression is switched on last, when the plain rotation curves and the muscle curves are
    // both in the clip.
    if (object.compressedClip)
        static_cast<AnimationClip*>(object.object)->SetCompressed(true);
    // Curves and compression change what the clip serializes to. The bytes are taken again so that
    // the length test below does not compare with the outdated ones.
    if (object.compressedClip || !object.muscleCurves.empty())
        SerializeObjectToBytes(*object.object, object.bytes, 0);
    std::vector<uint8_t> check;
    SerializeObjectToBytes(*object.object, check, 0);
    // Only the lengths are compared, since a class may adjust values while loading, such as by
    // clamping them. Field lines that give 12 bytes to a class that writes 16 are caught here.
    if (check.size() == object.bytes.size())
        return true;
    error = FormatString("line %d: the fields give %d bytes but class '%s' reads %d", object.line,
                         static_cast<int>(object.bytes.size()), ClassIDToString(object.classID).c_str(),
                         static_cast<int>(check.size()));
    return false;
}

// A script component that has read its script knows its class: the fields are
// filled again over the class's type tree, the script's own fields with the
// defaults of a new instance.
bool FillScriptFields(const std::vector<FileDescription>& files, size_t fileIndex, BuiltinNames& builtins,
                      ObjectDescription& object, std::string& error)
{
    // Runs after AttachDescribedScript. An empty text means the script's class was found;
    // otherwise it says what is missing.
    const std::string missing = DescribeMissingScriptClass(*object.object);
    if (!missing.empty())
    {
        // Without its class a component is still accepted if it has native fields alone, and the
        // bytes of the first pass are used. A field that was set aside would have nowhere to go,
        // so its line is reported.
        if (object.scriptFields.empty())
            return ReadDescribedBytes(object, error);
        error = FormatString("line %d: %s", object.scriptFields.front().line, missing.c_str());
        return false;
    }
    // Both groups are joined again because the second pass starts over from a reset object and
    // needs the native fields as well. Clearing the second list leaves the object with one list of
    // fields.
    object.fields.insert(object.fields.end(), object.scriptFields.begin(), object.scriptFields.end());
    object.scriptFields.clear();
    if (!FillNamedObject(files, fileIndex, builtins, object, error, false))
        return false;
    return ReadDescribedBytes(object, error);
}

// A texture statement's PNG file, read into the texture after its fields.
bool ImportTextureFile(ObjectDescription& object, std::string& error)
{
    std::string contents;
    // The text for a file that could not be opened. When the picture itself is at fault, the
    // importer gives its own reason through the same string.
    std::string why = "it can not be read";
    if (ReadWholeFileToString(contents, object.imageFile) &&
        ImportPNGIntoTexture(std::vector<uint8_t>(contents.begin(), contents.end()), *static_cast<Texture2D*>(object.object),
                             why))
        return true;
    error = FormatString("line %d: texture '%s': the file '%s': %s", object.line, object.name.c_str(), object.imageFile.c_str(),
                         why.c_str());
    return false;
}

// A terrain statement's raw heights, set into the heightmap after its fields by
// the writer's terrain module.
bool ImportTerrainHeights(ObjectDescription& object, std::string& error)
{
    // Always returns false, so a caller can record the error and return in one expression.
    auto fail = [&](const std::string& why) {
        error = FormatString("line %d: terrain '%s': the file '%s': %s", object.line, object.name.c_str(),
                             object.heightsFile.c_str(), why.c_str());
        return false;
    };
    std::string contents;
    if (!ReadWholeFileToString(contents, object.heightsFile))
        return fail("it can not be read");
    const TerrainHeightsImportHooks& hooks = TerrainHeightsImportSlot().Table();
    // The table entry is null when no terrain module has filled the slot. The test keeps a terrain
    // statement an ordinary error in such a build.
    if (hooks.importHeights == nullptr)
        return fail("this writer is built without the terrain module");
    std::string why;
    // The reason is filled in by the import call, and the right side of the or runs only after
    // that call has failed, so fail sees the finished text.
    return hooks.importHeights(*object.object, contents, why) || fail(why);
}

// A game object's component entry must name a component: the engine drops one that
// names another kind of object when it loads the game object, so it is not written.
bool CheckComponentEntries(const std::vector<FileDescription>& files, std::string& error)
{
    // Covers the objects of all files, because an m_Component line may name an object of another
    // file. Stripped entries have no object and are left out.
    std::map<InstanceID, std::pair<const FileDescription*, const ObjectDescription*>> described;
    for (const FileDescription& file : files)
        for (const ObjectDescription& object : file.objects)
            if (object.object != nullptr)
                described[object.object->GetInstanceID()] = std::make_pair(&file, &object);
    for (const FileDescription& file : files)
    {
        for (const ObjectDescription& object : file.objects)
        {
            if (object.object == nullptr || !IsDerivedFromClassID(object.classID, kClassGameObject))
                continue;
            GameObject& gameObject = *static_cast<GameObject*>(object.object);
            const GameObject::Container& entries = gameObject.GetComponentContainer();
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const auto found = described.find(entries[i].component.GetInstanceID());
                // An entry that leads to no described object is passed over, as there is no class
                // to judge it by. Only an entry known to be something other than a component is an
                // error.
                if (found == described.end() || IsDerivedFromClassID(found->second.second->classID, kClassComponent))
                    continue;
                const ObjectDescription& entry = *found->second.second;
                error =
                    FormatString("line %d: component %d of game object '%s' is object %d of '%s', a %s, which is no component",
                                 object.line, static_cast<int>(i), gameObject.GetName(), entry.pathID,
                                 found->second.first->name.c_str(), ClassIDToString(entry.classID).c_str());
                return false;
            }
        }
    }
    return true;
}

// Produces every object of the files and fills it from its description; on failure
// none of them is left.
bool ProduceDescribedObjects(std::vector<FileDescription>& files, BuiltinNames& builtins, std::string& error)
{
    // Works in three steps: create all objects, fill them in two rounds, then check the component
    // lists. A failure in any of them ends in the cleanup at the bottom, so the caller has nothing
    // to undo.
    PersistentManager& manager = GetPersistentManager();
    bool ok = true;
    // Every object exists before any is filled, so references between them resolve.
    for (FileDescription& file : files)
    {
        for (ObjectDescription& object : file.objects)
        {
            if (object.stripped)
            {
                // A stripped entry is just an ID in the file's table; the write settings carry it
                // and no object is made.
                file.settings.strippedLocalIDs.push_back(object.pathID);
                continue;
            }
            const InstanceID id = manager.GetInstanceIDFromPathAndLocalID(file.name, object.pathID);
            // An ID belongs to one live object at a time. It can be taken already when the process
            // has loaded a file of the same name, or when an earlier set was not destroyed.
            if (FindObjectByInstanceID(id) != nullptr)
            {
                error = FormatString("line %d: object %d of '%s' is already in memory", object.line, object.pathID,
                                     file.name.c_str());
                ok = false;
                break;
            }
            // Created under the ID worked out above, the same one that pptr lines already hold in
            // their bytes since parsing.
            object.object = ProduceObject(object.classID, id, kMemBaseObject, kCreateObjectDefault);
            object.object->SetIsPersistent(true);
        }
        if (!ok)
            break;
    }

    UseDataWriterScriptManager();
    // Script components last: their class comes from their script asset, which
    // must be read (and resolved) first; other objects in description order.
    for (const bool scriptComponents : {false, true})
    {
        // A failure breaks out of the object loop, and ok then stops this loop in both rounds.
        for (size_t f = 0; ok && f < files.size(); ++f)
        {
            for (ObjectDescription& object : files[f].objects)
            {
                if (object.object == nullptr || IsScriptComponent(object) != scriptComponents)
                    continue;
                // A described script component reads its script first; then its fields
                // are filled again with the class's and checked.
                const bool twoSteps = scriptComponents && object.readable && AreDataWriterScriptsRunning();
                // A readable object needs its fields turned into bytes first, while a low-level
                // one has them since parsing and goes straight to the read. The first pass over a
                // script component only encodes; its bytes are read after the script is attached.
                if (object.readable && !FillNamedObject(files, f, builtins, object, error))
                    ok = false;
                else if (twoSteps)
                {
                    AttachDescribedScript(*object.object, object.scriptID);
                    ok = FillScriptFields(files, f, builtins, object, error);
                }
                else
                    ok = ReadDescribedBytes(object, error);
                // The statement's own content comes after the fields, because loading the fields
                // would overwrite it. A field such as m_MipMap is also in effect by the time the
                // picture is read.
                if (ok && !object.imageFile.empty())
                    ok = ImportTextureFile(object, error);
                if (ok && !object.heightsFile.empty())
                    ok = ImportTerrainHeights(object, error);
                if (ok && object.sprite)
                    ok = ImportSprite(files, f, builtins, object, error);
                if (ok && !object.primitive.empty())
                    BuildPrimitiveMesh(*static_cast<Mesh*>(object.object), object.primitive);
                // Reads the hierarchy below the root, so transforms that belong to it have to be
                // described above the avatar.
                if (ok && !object.avatarKind.empty())
                    ok = BuildDescribedAvatar(files[f], object, error);
                if (ok && !object.generatedTexture.empty())
                    FillGeneratedBuiltinTexture(*static_cast<Texture2D*>(object.object), object.generatedTexture);
                if (!ok)
                    break;
                // Set after the picture or generated content is in, so a sprite that finds its
                // texture filled can rely on the pixels being there.
                object.filled = true;
                const std::string unresolved = PrepareDescribedScript(*object.object);
                if (!unresolved.empty())
                {
                    error = FormatString("line %d: %s", object.line, unresolved.c_str());
                    ok = false;
                    break;
                }
            }
        }
    }
    // Waits for all fills, because a component list may name objects that were filled later than
    // the game object.
    if (ok)
        ok = CheckComponentEntries(files, error);
    if (!ok)
        DestroyDescribedObjects(files);
    return ok;
}
}

// Parses, warns, produces, writes, destroys and then packs bundles. The objects have to stay alive
// until the last file is written, while bundles work from the files on disk. After a failure,
// files already written stay in the folder and in writtenFiles. Both lists are optional, and
// entries are added to what they hold.
bool WriteDataFolder(const std::string& description, const std::string& outputFolderGiven, std::string& error,
                     std::vector<std::string>* writtenFiles, std::vector<std::string>* warnings)
{
    std::vector<FileDescription> files;
    std::vector<BundleDescription> bundles;
    if (!Parse(description, files, bundles, error))
        return false;

    for (const FileDescription& file : files)
    {
        // A refusal is a warning and not an error: the file is still written, which allows files
        // that are meant to be rejected by the engine.
        const std::string refusal = EngineRefusal(file);
        if (!refusal.empty() && warnings != nullptr)
            warnings->push_back(FormatString("'%s' is written, but the engine will not read its objects: %s", file.name.c_str(),
                                             refusal.c_str()));
    }

    // Relative to the working directory, not to the engine's data folder.
    std::error_code failure;
    // An empty folder name means the working directory. The path is made absolute before the
    // persistent manager or file functions see it.
    const std::string outputFolder =
        std::filesystem::absolute(outputFolderGiven.empty() ? "." : outputFolderGiven, failure).lexically_normal().string();
    if (failure)
    {
        error = FormatString("could not create the output folder '%s'", outputFolderGiven.c_str());
        return false;
    }
    BuiltinNames builtins(BuiltinNames::PathBesideDataFolder(outputFolder));
    // No cleanup is needed on this path, as ProduceDescribedObjects destroys what it made when it
    // fails.
    if (!ProduceDescribedObjects(files, builtins, error))
        return false;
    PersistentManager& manager = GetPersistentManager();
    bool ok = true;
    if (!IsDirectoryCreated(outputFolder) && !CreateDirectoryWithParents(outputFolder))
    {
        error = FormatString("could not create the output folder '%s'", outputFolderGiven.c_str());
        DestroyDescribedObjects(files);
        return false;
    }
    // The canonical form has its links resolved and exists only for a folder that exists, so this
    // follows the creation above. The link tests below compare against it.
    const std::filesystem::path realOutputFolder = std::filesystem::canonical(outputFolder, failure);
    if (failure)
    {
        error = FormatString("could not open the output folder '%s'", outputFolderGiven.c_str());
        DestroyDescribedObjects(files);
        return false;
    }
    for (size_t f = 0; ok && f < files.size(); ++f)
    {
        const FileDescription& file = files[f];
        const std::string realPath = AppendPathName(outputFolder, file.name);
        const std::string folder = GetParentPath(realPath);
        // A link inside the output folder must not lead the file, or a folder
        // made for it, out of it: the deepest folder on the way that exists is
        // checked before any is made, and the file's folder after.
        auto leadsOutside = [&](const std::filesystem::path& path) {
            // Under a real folder /out, the path /out/a gives "a" and passes, while a link that
            // ends in /tmp gives "../tmp" and fails. The folder itself gives "." and passes.
            const std::filesystem::path inside = std::filesystem::canonical(path, failure).lexically_relative(realOutputFolder);
            return failure || inside.empty() || *inside.begin() == "..";
        };
        std::filesystem::path existing = folder;
        // Climbs from the file's folder to the nearest one that exists. For out/a/b with only out
        // present, that is out.
        while (!existing.empty() && !std::filesystem::exists(existing, failure))
            existing = existing.parent_path();
        bool outside = existing.empty() || leadsOutside(existing);
        // Folders are made only after the existing part of the path has passed, so nothing is
        // created beyond a link that leads away.
        if (!outside && !folder.empty() && !IsDirectoryCreated(folder))
            CreateDirectoryWithParents(folder);
        if (outside || leadsOutside(folder))
        {
            error = FormatString("line %d: '%s' leads outside the output folder", file.line, file.name.c_str());
            ok = false;
            break;
        }
        // The manager finds the objects by the described name, which their IDs were made from, and
        // writes them to the real path.
        if (!manager.WriteFile(file.name, realPath, file.settings))
        {
            error = FormatString("could not write '%s'", realPath.c_str());
            ok = false;
            break;
        }
        if (writtenFiles != nullptr)
            writtenFiles->push_back(realPath);
        // The bytes that image lines collected go beside the serialized file, one file per kind,
        // such as level0.resG. The offsets stored in the objects count from the start of that
        // file.
        for (int kind = 0; kind < kResourceImageKindCount && ok; ++kind)
        {
            if (file.images[kind].empty())
                continue;
            const std::string imagePath =
                AppendPathExtension(realPath, GetResourceImageExtension(static_cast<ResourceImageKind>(kind)));
            if (!WriteBufferToFile(file.images[kind].data(), file.images[kind].size(), imagePath))
            {
                error = FormatString("could not write '%s'", imagePath.c_str());
                ok = false;
            }
            else if (writtenFiles != nullptr)
                writtenFiles->push_back(imagePath);
        }
    }

    // Reached after success and after a failed write alike, so the process is left without the
    // described objects in either case.
    DestroyDescribedObjects(files);
    for (size_t b = 0; ok && b < bundles.size(); ++b)
    {
        const BundleDescription& bundle = bundles[b];
        std::vector<BundleFileBytes> packed;
        for (const std::string& name : bundle.files)
        {
            BundleFileBytes file;
            file.name = name;
            std::string bytes;
            // The bundle takes the bytes as they were written to disk, so it holds exactly what a
            // loose file would hold.
            if (!ReadWholeFileToString(bytes, AppendPathName(outputFolder, name)))
            {
                error = FormatString("line %d: could not read '%s' back", bundle.line, name.c_str());
                return false;
            }
            file.bytes.assign(bytes.begin(), bytes.end());
            packed.push_back(std::move(file));
        }
        std::vector<uint8_t> encoded;
        std::string why;
        const std::string realPath = AppendPathName(outputFolder, bundle.name);
        // Encoding gives a reason in why, whereas a failed write leaves it as it was, and the
        // message then ends after the bundle's name.
        if (!EncodeWebStreamBundle(packed, bundle.compressed, encoded, why) ||
            !WriteBufferToFile(encoded.data(), encoded.size(), realPath))
        {
            error = FormatString("line %d: could not write bundle '%s' %s", bundle.line, bundle.name.c_str(), why.c_str());
            return false;
        }
        if (writtenFiles != nullptr)
            writtenFiles->push_back(realPath);
    }
    return ok;
}

// Runs the same parsing and filling as WriteDataFolder but creates no folder and writes no file.
// What only shows while writing, such as links that lead outside or a full disk, is not found
// here, and neither are the warnings about files the engine refuses.
bool CheckDataDescription(const std::string& description, std::string& error)
{
    std::vector<FileDescription> files;
    std::vector<BundleDescription> bundles;
    std::error_code failure;
    // With no output folder given, builtin objects are looked up beside the working directory, as
    // WriteDataFolder does for an empty folder name.
    BuiltinNames builtins(
        BuiltinNames::PathBesideDataFolder(std::filesystem::absolute(".", failure).lexically_normal().string()));
    // Parsing makes no objects and production cleans up after itself, so a failure in either
    // leaves nothing to destroy.
    if (!Parse(description, files, bundles, error) || !ProduceDescribedObjects(files, builtins, error))
        return false;
    DestroyDescribedObjects(files);
    return true;
}

// Has to succeed before a description is checked or written, because both need the class registry
// and the persistent manager.
bool InitializeDataWriterEngine()
{
    EngineOptions options;
    // Given to the engine before it starts, so that the sample classes are registered together
    // with its own and descriptions can name them.
    options.registerStandInClasses = &RegisterSampleClassCallbacks;
    if (!InitializeEngine(options))
        return false;
    // The tag manager writes the process's tag and layer names: those a read sets up, so
    // that its defaults read back as written.
    ResetTagsAndLayers();
    return true;
}
