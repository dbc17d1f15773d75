// TextAsset (class 49): a block of text or raw bytes carried from the player data
// to scripts; the base of script assets and shaders.
#pragma once

#include <string>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/ModuleRegistry.h"

class TextAsset : public NamedObject
{
    DECLARE_ENGINE_CLASS(TextAsset, NamedObject)

public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);
    ~TextAsset() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override {}
    DECLARE_OBJECT_SERIALIZE()

    // Raw text is stored as given; other text that is not valid UTF-8 keeps only
    // its bytes 0x00-0x7E.
    virtual void SetScript(const std::string& text, bool raw);
    virtual void SetScriptValidated(const std::string& text) { SetScript(text, false); }
    // Script assets answer their class name; a plain text asset the empty string.
    virtual const std::string& GetScriptClassName() const;
    // Stores the text as it is (shader sources).
    void SetScriptUnchecked(const std::string& text) { m_Script = text; }

    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    std::string m_PathName;
    std::string m_Script;
};

// The internal calls "NorvaEngine.TextAsset::get_text" and "::get_bytes".
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self);
ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self);
// The two calls above, for the scripting module's internal-call table.
extern const InternalCallEntry kTextAssetInternalCalls[2];
