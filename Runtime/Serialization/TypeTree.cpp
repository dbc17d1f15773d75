// Type-tree nodes: construction, deep copy, comparison and path lookup.
#include "Runtime/Serialization/TypeTree.h"

#include <cstring>

// Implements the nodes that describe an object's serialized fields. A node owns its children in a
// list, whose elements keep their addresses as siblings are added, so the plain father pointers
// stay valid. Copying, comparing and path lookup walk the children in order, the first two
// recursively. An assigned node keeps its own father and links its children to itself.
TypeTree::TypeTree()
    : m_Father(nullptr)
    , m_ByteSize(-1)
    , m_Index(-1)
    , m_IsArray(0)
    , m_Version(1)
    , m_MetaFlag(0)
    , m_ByteOffset(-1)
    , m_DirectPtr(nullptr)
{
}

TypeTree::TypeTree(const TypeTree& other)
    : TypeTree()
{
    *this = other;
}

void TypeTree::Reset()
{
    m_Children.clear();
    m_Father = nullptr;
    m_Type.clear();
    m_Name.clear();
    m_ByteSize = -1;
    m_Index = -1;
    m_IsArray = 0;
    m_Version = 1;
    m_MetaFlag = 0;
    m_ByteOffset = -1;
    m_DirectPtr = nullptr;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;

    // Reuse existing children, destroy the extra ones, create the missing ones.
    while (m_Children.size() > other.m_Children.size())
        m_Children.pop_back();
    while (m_Children.size() < other.m_Children.size())
        m_Children.emplace_back();
    TypeTreeList::iterator target = m_Children.begin();
    for (TypeTreeList::const_iterator source = other.m_Children.begin(); source != other.m_Children.end(); ++source, ++target)
    {
        *target = *source;
        // The recursive copy leaves the child's own father alone, and a child just created has
        // none, so the link is set here.
        target->m_Father = this;
    }
    return *this;
}

// Children compare by position, so the same fields in another order differ. Index, array flag and
// the other meta bits are ignored: flags 0x4000 and 0x4100 match, 0x4000 and 0x100 do not.
bool TypeTree::operator==(const TypeTree& other) const
{
    if (m_ByteSize != other.m_ByteSize || m_Name != other.m_Name || m_Type != other.m_Type || m_Version != other.m_Version ||
        ((m_MetaFlag ^ other.m_MetaFlag) & kAlignBytesMetaFlag) != 0 || m_Children.size() != other.m_Children.size())
        return false;
    TypeTreeList::const_iterator a = m_Children.begin();
    TypeTreeList::const_iterator b = other.m_Children.begin();
    for (; a != m_Children.end(); ++a, ++b)
    {
        if (!(*a == *b))
            return false;
    }
    return true;
}

// For "a.b" the first pass finds child "a" of the root and the second returns its child "b"; the
// root's own name is not part of the path.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& tree, const char* path)
{
    const TypeTree* current = &tree;
    const char* component = path;
    while (true)
    {
        const char* dot = std::strchr(component, '.');
        size_t length = dot != nullptr ? static_cast<size_t>(dot - component) : std::strlen(component);
        const TypeTree* match = nullptr;
        for (const TypeTree& child : current->m_Children)
        {
            // Comparing lengths first keeps "m_Size" from finding "m_SizeDelta".
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                match = &child;
                break;
            }
        }
        if (match == nullptr)
            return nullptr;
        current = match;
        if (dot == nullptr)
            return current;
        component = dot + 1;
    }
}
