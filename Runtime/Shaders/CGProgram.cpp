/*
 * Implements a text asset with two extra names, which are set together from code and copied in.
 */
#include "Runtime/Shaders/CGProgram.h"

CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode)
{
}

CGProgram::~CGProgram() = default;

void CGProgram::SetProgramNames(const std::string& first, const std::string& declared)
{
    m_FirstName = first;
    m_DeclaredName = declared;
}

IMPLEMENT_ENGINE_CLASS(CGProgram)
