// CGProgram (class 109): a text asset holding a program source; it reports its
// second extra name as its declared name. Stored exactly as a text asset.
#pragma once

#include <string>
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/EngineClass.h"

class CGProgram : public TextAsset
{
    DECLARE_ENGINE_CLASS(CGProgram, TextAsset)

public:
    CGProgram(MemLabelId label, ObjectCreationMode mode);
    ~CGProgram() override;

    const std::string& GetScriptClassName() const override { return m_DeclaredName; }
    void SetProgramNames(const std::string& first, const std::string& declared);
    const std::string& GetFirstName() const { return m_FirstName; }

private:
    std::string m_FirstName;
    std::string m_DeclaredName;
};
