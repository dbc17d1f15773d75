// The type-tree visitor: opens and closes nodes as a transfer function visits fields.
#include "Runtime/Serialization/TypeTreeTransfer.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

// Describes an object's fields as a tree instead of moving their data. Opening a field adds a node
// under the active one and makes it active; closing it folds its size and alignment mark into the
// father and steps back up, so each begin needs its matching end. Sizes therefore build up from
// the leaves, while meta flags pass down from the root. BuildTypeTreeForObject resets the tree and
// starts the visit.
TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, uint32_t flags, void* objectData, int objectSize)
    : TransferBase(flags)
    , m_TypeTree(root)
    , m_ActiveFather(nullptr)
    , m_ObjectPtr(static_cast<char*>(objectData))
    , m_ObjectSize(objectSize)
    , m_Index(0)
    , m_SimulatedByteOffset(0)
    , m_TypelessDataMarker(0)
{
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, void* data, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather != nullptr)
    {
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        // The father's bits are inherited except 0x8000, which describes a node's own descendants
        // and has to come from below.
        node->m_MetaFlag = (metaFlags | m_ActiveFather->m_MetaFlag) & ~static_cast<uint32_t>(kAnyChildUsesAlignBytesMetaFlag);
    }
    else
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;

    // A skipped node uses up no number. Since 0x1000 is inherited, the fields below it are skipped
    // too.
    if ((node->m_MetaFlag & kUnnumberedNodeMetaFlag) != 0 && (m_Flags & kTypeTreeSkipUnnumberedNodes) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;

    m_ActiveFather = node;

    if (m_ObjectPtr != nullptr && data != nullptr)
    {
        ptrdiff_t offset = static_cast<char*>(data) - m_ObjectPtr;
        // Temporaries such as array counts and sample elements lie outside the object, so their
        // nodes keep offset -1.
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_ByteOffset = static_cast<int32_t>(offset);
    }
    node->m_DirectPtr = data;
}

void TypeTreeTransfer::EndField()
{
    TypeTree* closed = m_ActiveFather;
    m_ActiveFather = closed->m_Father;
    if (m_ActiveFather == nullptr)
        return;
    // One variable-sized child makes the father variable as well. Otherwise sizes add up: the two
    // 4-byte parts of a reference give 8.
    if (closed->m_ByteSize == -1)
        m_ActiveFather->m_ByteSize = -1;
    else if (m_ActiveFather->m_ByteSize != -1)
        m_ActiveFather->m_ByteSize += closed->m_ByteSize;
    if ((closed->m_MetaFlag & kAnyChildUsesAlignBytesMetaFlag) != 0)
        m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesMetaFlag;
}

// Returns with the array node still open, so that the caller can add the element node before
// EndArrayField.
void TypeTreeTransfer::BeginArrayField(const char* name, const char* typeName, void* countData, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginField("size", "int", countData, kNoTransferMetaFlags);
    m_ActiveFather->m_ByteSize = 4;
    EndField();
}

void TypeTreeTransfer::EndArrayField()
{
    // The sum so far, 4 + 1 for a string, covers the count and one sample element only. Setting -1
    // before closing lets EndField pass the varying size upward.
    m_ActiveFather->m_ByteSize = -1;
    EndField();
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_Version = version;
}

void TypeTreeTransfer::Align()
{
    m_SimulatedByteOffset = (m_SimulatedByteOffset + 3) & ~3;
    // Alignment follows the field just closed, so the mark goes on the last child and not on the
    // active node.
    if (m_ActiveFather != nullptr && !m_ActiveFather->m_Children.empty())
    {
        m_ActiveFather->m_Children.back().m_MetaFlag |= kAlignBytesMetaFlag;
        m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesMetaFlag;
    }
}

void TypeTreeTransfer::TransferSTLStyleArray(std::string& data)
{
    int32_t length = static_cast<int32_t>(data.size());
    BeginArrayField("Array", "Array", &length, kNoTransferMetaFlags);
    char element = 0;
    BeginField("data", "char", &element, kNoTransferMetaFlags);
    m_ActiveFather->m_ByteSize = 1;
    EndField();
    EndArrayField();
    // The array node is closed by now, so the string's node is active and its "Array" child gets
    // the mark.
    Align();
}

void TypeTreeTransfer::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
}

void TypeTreeTransfer::TransferTypelessData(uint32_t& byteSize, void* data, const char* name, uint32_t metaFlags)
{
    BeginArrayField(name, "TypelessData", &byteSize, metaFlags);
    BeginField("data", "UInt8", data, metaFlags);
    m_ActiveFather->m_ByteSize = 1;
    EndField();
    m_TypelessDataMarker = 1;
    m_ActiveFather->m_ByteSize = -1;
    EndField();
    Align();
}

void BuildTypeTreeForObject(Object& object, TypeTree& tree, uint32_t flags)
{
    // BeginField reuses the root without clearing its children; fields of an earlier tree would
    // otherwise stay in front of the new ones.
    tree.Reset();
    RTTI* rtti = GetClassRTTI(object.GetClassID());
    // With size 0 no field passes the offset range check, so the offsets stay -1.
    int size = rtti != nullptr ? rtti->size : 0;
    TypeTreeTransfer transfer(tree, flags, &object, size);
    object.TransferTypeTree(transfer);
}
