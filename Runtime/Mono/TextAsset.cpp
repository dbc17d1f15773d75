// TextAsset: its text, its serialized form and the two script accessors.
#include "Runtime/Mono/TextAsset.h"

#include <cstring>
#include <mono/metadata/loader.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

TextAsset::~TextAsset() = default;

void TextAsset::SetScript(const std::string& text, bool raw)
{
    m_Script = text;
    if (raw)
        return;
    // The runtime judges the text (up to its first zero byte) as UTF-8.
    if (mono_domain_get() == nullptr || mono_string_new_wrapper(text.c_str()) != nullptr)
        return;
    m_Script.clear();
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) <= 0x7E)
            m_Script += c;
    }
}

const std::string& TextAsset::GetScriptClassName() const
{
    static const std::string kEmpty;
    return kEmpty;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_Script, "m_Script", 1);
    transfer.Transfer(m_PathName, "m_PathName", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
INSTANTIATE_OBJECT_TRANSFER(TextAsset)

namespace
{
// The asset behind the managed this; none raises the null-reference exception.
// Nothing here owns anything when the exception is raised.
TextAsset* TextAssetFromScripting(ScriptingObjectPtr self)
{
    Object* object = ScriptingWrapperToObject(self);
    if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), TextAsset::GetClassIDStatic()))
        RaiseNullExceptionObject(self);
    return static_cast<TextAsset*>(object);
}
}

IMPLEMENT_ENGINE_CLASS(TextAsset)

ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    TextAsset* asset = TextAssetFromScripting(self);
    // Text that is not valid UTF-8 reads as the empty string.
    return CreateScriptingString(asset->GetScript().c_str());
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    TextAsset* asset = TextAssetFromScripting(self);
    const std::string& bytes = asset->GetScript();
    ScriptingClassPtr byteClass = GetScriptingManager().GetCommonClasses().byte;
    ScriptingArrayPtr array = CreateScriptingArray(byteClass, 1, static_cast<int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

const InternalCallEntry kTextAssetInternalCalls[2] = {
    // Both create managed objects.
    NORVA_BINDING("NorvaEngine.TextAsset::get_text", TextAsset_Get_Custom_PropText),
    NORVA_BINDING("NorvaEngine.TextAsset::get_bytes", TextAsset_Get_Custom_PropBytes),
};
