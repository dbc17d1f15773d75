// "NorvaEngine.Font": fonts made by scripts, their material, names and
// character table, and the glyph requests and lookups of dynamic fonts.
#include "Runtime/Text/FontBindings.h"

#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

namespace
{
// The managed CharacterInfo, fields in declaration order.
struct ScriptingCharacterInfo
{
    // Records are copied to and from managed arrays with memcpy, so the order and types here must
    // follow the managed fields exactly. The native lastUsedInFrame has no counterpart and is not
    // exchanged.
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    bool flipped;
};

// Raises a managed exception rather than answering null, which is why the calls below use the
// reference without a check.
Font& FontOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Font>(self); }

ScriptingClassPtr CharacterInfoClass() { return GetEngineScriptingClass("CharacterInfo", false); }

void Font_Internal_CreateFont(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The steps are spelled out for a font that no file was loaded for: an instance ID, default
    // values, then the awake step. The wrapper is connected last, so the script's object is tied
    // to a font that is already set up and named.
    Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
    AllocateAndAssignInstanceID(font);
    font->Reset();
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    font->SetName(name != nullptr ? ScriptingStringToStdString(name).c_str() : "");
    ConnectScriptingWrapperToObject(self, font);
}

ScriptingObjectPtr Font_Get_material(ScriptingObjectPtr self) { return ObjectToScriptingObject(FontOf(self).GetMaterial()); }

void Font_Set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    FontOf(self).SetMaterial(PPtr<Material>(ScriptingObjectToObject<Material>(material)));
}

// Takes one UTF-16 unit, so a character above U+FFFF, which needs two, cannot be asked for.
bool Font_HasCharacter(ScriptingObjectPtr self, uint16_t c) { return FontOf(self).HasCharacter(c); }

ScriptingArrayPtr Font_Get_fontNames(ScriptingObjectPtr self)
{
    // The names go into a new array. A script that changes an element changes only its copy until
    // it assigns the array back.
    const std::vector<std::string>& names = FontOf(self).GetFontNames();
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_string_class(), sizeof(void*), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringFromStdString(names[i])));
    return array;
}

void Font_Set_fontNames(ScriptingObjectPtr self, ScriptingArrayPtr names)
{
    Font& font = FontOf(self);
    std::vector<std::string> copied;
    const int count = GetScriptingArrayLengthOrZero(names);
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr name = GetScriptingArrayElementObject(names, i);
        // A null element becomes an empty name instead of being dropped, so the others keep their
        // positions. Order matters: rendering asks for the first name's face before it searches
        // further.
        copied.push_back(name != nullptr ? ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(name)) : "");
    }
    font.SetFontNames(copied);
}

ScriptingArrayPtr Font_Get_characterInfo(ScriptingObjectPtr self)
{
    // This is the raw table, unlike GetCharacterInfo: index has the start offset taken off and
    // size 0 stands for the font's own size. With an offset of 32 and no case conversion, 'A' (65)
    // is listed as 33.
    const std::vector<CharacterInfo>& rects = FontOf(self).GetCharacterRects();
    ScriptingClassPtr klass = CharacterInfoClass();
    const int stride = GetScriptingClassArrayElementSize(klass);
    ScriptingArrayPtr array = CreateScriptingArray(klass, stride, int(rects.size()));
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const CharacterInfo& info = rects[i];
        const ScriptingCharacterInfo out = {info.index, info.uv, info.vert, info.width, info.size, info.style, info.flipped};
        std::memcpy(GetScriptingArrayElementAddressSized(array, int(i), stride), &out, sizeof(out));
    }
    return array;
}

void Font_Set_characterInfo(ScriptingObjectPtr self, ScriptingArrayPtr infos)
{
    Font& font = FontOf(self);
    const int count = GetScriptingArrayLengthOrZero(infos);
    const int stride = GetScriptingClassArrayElementSize(CharacterInfoClass());
    // Entries begin with the defaults of CharacterInfo, so lastUsedInFrame, which the managed
    // record lacks, stays 0.
    std::vector<CharacterInfo> rects(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        ScriptingCharacterInfo in;
        std::memcpy(&in, GetScriptingArrayElementAddressSized(infos, i, stride), sizeof(in));
        CharacterInfo& info = rects[size_t(i)];
        info.index = in.index;
        info.uv = in.uv;
        info.vert = in.vert;
        info.width = in.width;
        info.size = in.size;
        info.style = in.style;
        info.flipped = in.flipped;
    }
    font.SetCharacterRects(rects);
}

void Font_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int size, int style)
{
    Font& font = FontOf(self);
    // The font is resolved first, so a bad font is reported ahead of null characters. The check
    // must precede the reads of the string below.
    if (characters == nullptr)
        RaiseNullException("characters");
    MonoString* text = reinterpret_cast<MonoString*>(characters);
    // The string's own UTF-16 buffer is passed without a copy, and the length counts units: a
    // surrogate pair counts as two.
    font.CacheFontForText(reinterpret_cast<const uint16_t*>(mono_string_chars(text)), mono_string_length(text), size, style);
}

bool Font_GetCharacterInfo(ScriptingObjectPtr self, uint16_t c, ScriptingCharacterInfo* info, int size, int style)
{
    Font& font = FontOf(self);
    // A hit also stamps the entry with the current frame, so asking counts as using the glyph. On
    // a miss the caller's record is left untouched. At the font's own size and normal style, an
    // index up to 255 with zero width counts as missing.
    if (!font.HasCharacterInTexture(c, size, style))
        return false;
    // The request is echoed, not the stored entry: for a font of size 16 asked at 16, the lookup
    // uses size 0 while the script reads 16.
    info->index = c;
    info->size = size;
    info->style = style;
    font.GetCharacterRenderInfo(c, size, style, info->uv, info->vert, info->flipped);
    info->width = font.GetCharacterWidth(c, size, style);
    return true;
}

bool Font_Get_dynamic(ScriptingObjectPtr self) { return FontOf(self).IsDynamic(); }
int Font_Get_fontSize(ScriptingObjectPtr self) { return FontOf(self).GetFontSize(); }

// Mono finds an internal call by its class and method name, so renaming the managed method means
// changing the string here. The parameters must be kept in step with the managed declaration by
// hand.
const InternalCallEntry kFontInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Font::Internal_CreateFont", Font_Internal_CreateFont),
    NORVA_BINDING("NorvaEngine.Font::get_material", Font_Get_material),
    NORVA_BINDING("NorvaEngine.Font::set_material", Font_Set_material),
    NORVA_BINDING("NorvaEngine.Font::HasCharacter", Font_HasCharacter),
    NORVA_BINDING("NorvaEngine.Font::get_fontNames", Font_Get_fontNames),
    NORVA_BINDING("NorvaEngine.Font::set_fontNames", Font_Set_fontNames),
    NORVA_BINDING("NorvaEngine.Font::get_characterInfo", Font_Get_characterInfo),
    NORVA_BINDING("NorvaEngine.Font::set_characterInfo", Font_Set_characterInfo),
    NORVA_BINDING("NorvaEngine.Font::RequestCharactersInTexture", Font_RequestCharactersInTexture),
    NORVA_BINDING("NorvaEngine.Font::GetCharacterInfo", Font_GetCharacterInfo),
    NORVA_BINDING("NorvaEngine.Font::get_dynamic", Font_Get_dynamic),
    NORVA_BINDING("NorvaEngine.Font::get_fontSize", Font_Get_fontSize),
};
}

// The span views a static table, so it stays valid for the whole run.
std::span<const InternalCallEntry> GetFontInternalCalls() { return kFontInternalCalls; }
