// "NorvaEngine.TextGenerator": the native generator behind the script object's
// pointer, its layout and the copies of its records into script lists and
// arrays. A finalizer releases its generator off the main thread: the pointer is
// cleared there and the generator queued for the main thread to free.
#include "Runtime/IMGUI/TextLayout/TextGeneratorBindings.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/IMGUI/TextLayout/TextGenerator.h"
#include "Runtime/Mono/ManagedRecordLayouts.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"

namespace
{
// LayoutOf takes these by position, storage first, then size and version, so the order is fixed;
// the check at load goes through the same names.
const char* const kListFieldNames[] = {"_items", "_size", "_version"};

// Raised in Init and lowered when the generator is really deleted, so one that waits in the queue
// still counts as alive.
std::atomic<int> g_LiveGenerators{0};

void FreeGenerator(void* generator)
{
    delete static_cast<TextGenerator*>(generator);
    g_LiveGenerators.fetch_sub(1);
}

// After a dispose the wrapper's pointer is cleared, so a later call from a script raises here
// instead of reaching a freed generator. The dereference relies on the raise not returning.
TextGenerator& GeneratorOf(ScriptingObjectPtr self)
{
    void* native = GetWrapperNativePointer(self);
    if (native == nullptr)
        RaiseNullException("GetRef");
    return *static_cast<TextGenerator*>(native);
}

// Where a List<T> of one element type keeps its storage, size and version.
struct ListLayout
{
    MonoClass* listClass = nullptr;
    MonoClass* elementClass = nullptr;
    // Byte offsets from the start of the managed object, header included, as FillList adds them to
    // the object's address.
    int items = -1, size = -1, version = -1;
};

// Looks the fields up by name when the class changes; further calls with the same class cost one
// pointer comparison. The cache is written after all three fields are found, so a failed lookup
// leaves the earlier entry whole.
bool LayoutOf(MonoClass* klass, ListLayout& cache)
{
    if (cache.listClass == klass)
        return true;
    MonoClassField* fields[3];
    for (int i = 0; i < 3; ++i)
        if ((fields[i] = mono_class_get_field_from_name(klass, kListFieldNames[i])) == nullptr)
            return false;
    cache.listClass = klass;
    cache.elementClass = mono_class_get_element_class(GetScriptingFieldTypeClass(fields[0]));
    cache.items = int(mono_field_get_offset(fields[0]));
    cache.size = int(mono_field_get_offset(fields[1]));
    cache.version = int(mono_field_get_offset(fields[2]));
    return true;
}

// Replaces the list's contents by the records; its storage array is kept when long enough.
template<class Record>
void FillList(ScriptingObjectPtr list, const std::vector<Record>& records, ListLayout& cache)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    MonoClass* klass = mono_object_get_class(list);
    // The tests run from left to right: the class must be a core library list before its fields
    // are read, and the cache must be filled before its element class is measured. The size test
    // guards the raw copy below, for example 12 bytes for a UICharInfo and 8 for a UILineInfo.
    if (!IsCoreLibraryGenericList(klass) || !LayoutOf(klass, cache) ||
        GetScriptingClassArrayElementSize(cache.elementClass) != int(sizeof(Record)))
        RaiseArgumentException("The results list does not hold the generator's records");
    const int elementSize = int(sizeof(Record));
    char* base = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items;
    std::memcpy(&items, base + cache.items, sizeof(items));
    const int count = int(records.size());
    // With room for 16 and 10 records the array stays and the size becomes 10; slots 10 to 15 keep
    // their old contents. A new array has exactly the needed length.
    if (items == nullptr || GetScriptingArrayLength(items) < count)
    {
        items = CreateScriptingArray(cache.elementClass, elementSize, count);
        // A reference stored in a managed object goes through the helper so that the garbage
        // collector can be told of it; the plain integers below need no such step.
        SetScriptingObjectReference(reinterpret_cast<ScriptingObjectPtr*>(base + cache.items),
                                    reinterpret_cast<ScriptingObjectPtr>(items));
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(GetScriptingArrayElementAddressSized(items, 0, elementSize), records.data(), sizeof(Record) * records.size());
    std::memcpy(base + cache.size, &count, sizeof(count));
    int version;
    std::memcpy(&version, base + cache.version, sizeof(version));
    // List enumerators compare this number, so a script that is iterating over the list gets an
    // exception on its next step instead of mixed contents.
    ++version;
    std::memcpy(base + cache.version, &version, sizeof(version));
}

// Copies into a fresh array of the engine class. An invalid generator gives an array of length 0,
// not null; the raw copy relies on sizeof(Record) matching the managed type, which is checked at
// load.
template<class Record>
ScriptingArrayPtr ToArray(const char* className, const std::vector<Record>& records, bool valid)
{
    ScriptingClassPtr klass = GetEngineScriptingClass(className, false);
    const int count = valid ? int(records.size()) : 0;
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(sizeof(Record)), count);
    if (count > 0)
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(Record))), records.data(),
                    sizeof(Record) * size_t(count));
    return array;
}

void TextGenerator_Init(ScriptingObjectPtr self)
{
    // The wrapper gets the generator together with the function that frees it. A new generator is
    // invalid, so its counts read 0 until a Populate succeeds.
    g_LiveGenerators.fetch_add(1);
    AttachWrapperNative(self, new TextGenerator(), &FreeGenerator);
}

// Explicit release and finalizer alike: the pointer is cleared first, so a
// second call finds nothing to free; off the main thread the generator waits
// for the main thread.
void TextGenerator_Dispose_cpp(ScriptingObjectPtr self) { ReleaseWrapperNativeOnMainThread(self); }

uint8_t ToFlag(bool value) { return value ? 1 : 0; }

// Clamped, times 255, plus a half, truncated; NaN gives 0.
uint8_t ToByte(float channel)
{
    // Negated because comparisons with NaN are false; testing for channel <= 0 would let it
    // through to the cast.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    return uint8_t(channel * 255.0f + 0.5f);
}

bool TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                                                       const ColorRGBAf* color, int fontSize, float lineSpacing, int fontStyle,
                                                       bool richText, bool bestFit, int minSize, int maxSize, int verticalMode,
                                                       int horizontalMode, bool updateBounds, int anchor, float extentsX,
                                                       float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
{
    TextGenerator& generator = GeneratorOf(self);
    UTF16String units;
    if (text != nullptr)
    {
        MonoString* managed = reinterpret_cast<MonoString*>(text);
        const UTF16String borrowed =
            UTF16String::Borrow(reinterpret_cast<const uint16_t*>(mono_string_chars(managed)), mono_string_length(managed));
        units = UTF16String::FromUTF8(borrowed.ToUTF8());
    }
    TextGenerationParameters p;
    p.color = ColorRGBA32(ToByte(color->r), ToByte(color->g), ToByte(color->b), ToByte(color->a));
    p.fontSize = fontSize;
    p.lineSpacing = lineSpacing;
    p.fontStyle = fontStyle;
    p.richText = ToFlag(richText) != 0;
    p.bestFit = ToFlag(bestFit) != 0;
    p.minSize = minSize;
    p.maxSize = maxSize;
    p.verticalMode = verticalMode;
    p.horizontalMode = horizontalMode;
    p.boundsFromText = ToFlag(updateBounds) != 0;
    p.anchor = anchor;
    p.extents = Vector2f(extentsX, extentsY);
    p.pivot = Vector2f(pivotX, pivotY);
    p.keepOutOfBounds = ToFlag(generateOutOfBounds) != 0;
    // If no font comes out of the conversion, Populate returns false and the counts that scripts
    // read drop to 0.
    return generator.Populate(units, ScriptingObjectToObject<Font>(font), p);
}

Rectf TextGenerator_Get_rectExtents(ScriptingObjectPtr self)
{
    const Vector2f size = GeneratorOf(self).GetRectSize();
    return Rectf(0.0f, 0.0f, size.x, size.y);
}

int TextGenerator_Get_vertexCount(ScriptingObjectPtr self)
{
    const TextGenerator& g = GeneratorOf(self);
    // After a failed Populate the old vertices are still held, so the flag decides before the size
    // does; characters and lines follow the same rule.
    return g.IsValid() ? int(g.GetVertices().size()) : 0;
}

int TextGenerator_Get_characterCount(ScriptingObjectPtr self)
{
    const TextGenerator& g = GeneratorOf(self);
    return g.IsValid() ? int(g.GetCharacters().size()) : 0;
}

int TextGenerator_Get_lineCount(ScriptingObjectPtr self)
{
    const TextGenerator& g = GeneratorOf(self);
    return g.IsValid() ? int(g.GetLines().size()) : 0;
}

// One cache per record type, because each goes with a different list class; a shared one would be
// looked up again at each switch.
ListLayout g_VertexList, g_CharacterList, g_LineList;

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const TextGenerator& g = GeneratorOf(self);
    FillList(list, g.GetVertices(), g_VertexList);
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const TextGenerator& g = GeneratorOf(self);
    FillList(list, g.GetCharacters(), g_CharacterList);
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const TextGenerator& g = GeneratorOf(self);
    FillList(list, g.GetLines(), g_LineList);
}

ScriptingArrayPtr TextGenerator_GetVerticesArray(ScriptingObjectPtr self)
{
    const TextGenerator& g = GeneratorOf(self);
    return ToArray("UIVertex", g.GetVertices(), g.IsValid());
}

ScriptingArrayPtr TextGenerator_GetCharactersArray(ScriptingObjectPtr self)
{
    const TextGenerator& g = GeneratorOf(self);
    return ToArray("UICharInfo", g.GetCharacters(), g.IsValid());
}

ScriptingArrayPtr TextGenerator_GetLinesArray(ScriptingObjectPtr self)
{
    const TextGenerator& g = GeneratorOf(self);
    return ToArray("UILineInfo", g.GetLines(), g.IsValid());
}

// Set by every completed layout, so without best fit this is the requested size, or the font's own
// when 0 was requested.
int TextGenerator_Get_fontSizeUsedForBestFit(ScriptingObjectPtr self) { return GeneratorOf(self).GetFontSizeUsed(); }

// Ties full managed method names to the functions above; names with get_ are property getters. A
// name must agree with the script class's declaration letter for letter, and a function's
// parameters with the managed signature.
const InternalCallEntry kTextGeneratorInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.TextGenerator::Init", TextGenerator_Init),
    NORVA_BINDING("NorvaEngine.TextGenerator::Dispose_cpp", TextGenerator_Dispose_cpp),
    NORVA_BINDING("NorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                  TextGenerator_INTERNAL_CALL_Populate_Internal_cpp),
    NORVA_BINDING("NorvaEngine.TextGenerator::get_rectExtents", TextGenerator_Get_rectExtents),
    NORVA_BINDING("NorvaEngine.TextGenerator::get_vertexCount", TextGenerator_Get_vertexCount),
    NORVA_BINDING("NorvaEngine.TextGenerator::GetVerticesInternal", TextGenerator_GetVerticesInternal),
    NORVA_BINDING("NorvaEngine.TextGenerator::GetVerticesArray", TextGenerator_GetVerticesArray),
    NORVA_BINDING("NorvaEngine.TextGenerator::get_characterCount", TextGenerator_Get_characterCount),
    NORVA_BINDING("NorvaEngine.TextGenerator::GetCharactersInternal", TextGenerator_GetCharactersInternal),
    NORVA_BINDING("NorvaEngine.TextGenerator::GetCharactersArray", TextGenerator_GetCharactersArray),
    NORVA_BINDING("NorvaEngine.TextGenerator::get_lineCount", TextGenerator_Get_lineCount),
    NORVA_BINDING("NorvaEngine.TextGenerator::GetLinesInternal", TextGenerator_GetLinesInternal),
    NORVA_BINDING("NorvaEngine.TextGenerator::GetLinesArray", TextGenerator_GetLinesArray),
    NORVA_BINDING("NorvaEngine.TextGenerator::get_fontSizeUsedForBestFit", TextGenerator_Get_fontSizeUsedForBestFit),
};

// The records copied whole between the engine and scripts: field offsets as
// Mono lays the managed value types out.
const ManagedRecordLayout kRecordLayouts[] = {
    {"UIVertex",
     sizeof(UIVertex),
     {{"position", offsetof(UIVertex, position)},
      {"normal", offsetof(UIVertex, normal)},
      {"color", offsetof(UIVertex, color)},
      {"uv0", offsetof(UIVertex, uv0)},
      {"uv1", offsetof(UIVertex, uv1)},
      {"tangent", offsetof(UIVertex, tangent)}}},
    {"UICharInfo",
     sizeof(UICharInfo),
     {{"cursorPos", offsetof(UICharInfo, cursorPosition)}, {"charWidth", offsetof(UICharInfo, width)}}},
    {"UILineInfo",
     sizeof(UILineInfo),
     {{"startCharIdx", offsetof(UILineInfo, startCharacterIndex)}, {"height", offsetof(UILineInfo, height)}}},
    // The font's own record has one more field; scripts see these 52 bytes.
    {"CharacterInfo", 52, {{"index", 0}, {"uv", 4}, {"vert", 20}, {"width", 36}, {"size", 40}, {"style", 44}, {"flipped", 48}}},
};

// The list fillers write three fields of the class library's List<T> by name:
// a class library without them cannot run the generator at all. The records
// they copy are checked against the engine's too.
void CheckListFieldsOnLoad(MonoAssembly* assembly, void*)
{
    MonoAssemblyName* name = mono_assembly_get_name(assembly);
    // The hook sees other assemblies too, so anything but the engine's is passed over by its
    // simple name.
    if (name == nullptr || std::strcmp(mono_assembly_name_get_name(name), "NorvaEngine") != 0)
        return;
    std::string error;
    if (!CheckManagedRecordLayouts(mono_assembly_get_image(assembly), kRecordLayouts, error))
        LogReport(LogMode::Assert, "Text records of the engine assembly do not match the engine: " + error,
                  {.file = __FILE__, .line = __LINE__});
    // The suffix in List`1 is how metadata names a type with one type parameter. The open generic
    // type is enough, as its instances declare the same fields.
    MonoClass* list = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
    for (const char* field : kListFieldNames)
        if (list == nullptr || mono_class_get_field_from_name(list, field) == nullptr)
            LogReport(LogMode::Error,
                      std::string("Unable to find field System.Collections.Generic.List`1.") + field +
                          " that the text generator fills",
                      {.file = __FILE__, .line = __LINE__});
}
}

std::span<const InternalCallEntry> GetTextGeneratorInternalCalls() { return kTextGeneratorInternalCalls; }

void InitializeTextGeneratorBindings()
{
    // Hooks add up in Mono, so a second installation would repeat the checks. The call has to come
    // before the engine assembly loads, because a hook is not run for assemblies already loaded.
    static bool hooked = false;
    if (!hooked)
    {
        mono_install_assembly_load_hook(CheckListFieldsOnLoad, nullptr);
        hooked = true;
    }
}

int GetLiveTextGeneratorCount() { return g_LiveGenerators.load(); }
