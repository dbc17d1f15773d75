// The shader name map (class 94, global manager slot 4): shader assets by name,
// behind "NorvaEngine.Shader::Find", the default material and the parser's
// fallback and UsePass lookups; and the renamed shaders' old names.
#pragma once

#include <map>
#include <string>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class Shader;

// Bytes compared as unsigned over the common length, then the shorter first.
int CompareStrings(const std::string& a, const std::string& b);

struct CompareStringsLess
{
    bool operator()(const std::string& a, const std::string& b) const { return CompareStrings(a, b) < 0; }
};

// The new name of a renamed shader ("Specular" for " Glossy"), null for other names.
const char* GetLegacyShaderName(const char* name);

class ScriptMapper : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(ScriptMapper, GlobalGameManager)

public:
    typedef std::map<PPtr<Shader>, std::string> ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>, CompareStringsLess> NameToObject;

    ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The shader of that name, else of its new name when the name is an old one.
    Shader* FindShader(const std::string& name);
    // Among shaders of one name the last live one that is not a hidden default
    // (hide flags 1, 4 and 8 all set), else the first live one.
    Shader* FindShaderInMap(const std::string& name);
    // The name map from the object map, equal names in object order.
    void RebuildNameToObject();

    // An entry (the first for a shader stays); the name map follows.
    void AddShader(Shader* shader, const std::string& name);
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

// The manager of the current manager context, or null.
ScriptMapper* GetScriptMapperPtr();
