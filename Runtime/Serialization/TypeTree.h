// Type trees: one node per serialized field, the root standing for the object.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include "Runtime/Serialization/TransferBase.h"

class TypeTree
{
public:
    typedef std::list<TypeTree> TypeTreeList;

    TypeTree();
    TypeTree(const TypeTree& other);
    // Deep copy of names, sizes, index, array flag, version and meta flags;
    // byte offsets and data pointers are not copied.
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree() = default;

    // Same size, field and type names, version, alignment bit 0x4000 and children.
    bool operator==(const TypeTree& other) const;
    bool operator!=(const TypeTree& other) const { return !(*this == other); }

    // Back to a freshly constructed node (children destroyed).
    void Reset();

    TypeTreeList m_Children;
    TypeTree* m_Father;
    std::string m_Type;
    std::string m_Name;
    int32_t m_ByteSize; // -1 when the binary size varies
    int32_t m_Index;    // opening order, -1 when unnumbered
    int32_t m_IsArray;  // 1 on the array part of a vector or string
    int32_t m_Version;
    uint32_t m_MetaFlag;
    int32_t m_ByteOffset; // offset of the field in the object, -1 when unknown
    void* m_DirectPtr;    // field address at generation time
};

// The node reached from the root by field names separated by ".", or null.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& tree, const char* path);
