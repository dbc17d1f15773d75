// The type-tree visitor: builds a TypeTree from a class's transfer function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Serialization/TypeTree.h"

class Object;

class TypeTreeTransfer : public TransferBase
{
public:
    // objectData/objectSize locate the object so that fields get byte offsets.
    TypeTreeTransfer(TypeTree& root, uint32_t flags, void* objectData, int objectSize);

    void BeginField(const char* name, const char* typeName, void* data, uint32_t metaFlags);
    void EndField();
    void BeginArrayField(const char* name, const char* typeName, void* countData, uint32_t metaFlags);
    void EndArrayField();
    void SetVersion(int version);
    void Align();

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        BeginField(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }

    // Fixed-size values: the node's size is the value's size.
    template<class T>
    void TransferBasicData(T& data)
    {
        m_ActiveFather->m_ByteSize = static_cast<int32_t>(sizeof(T));
    }

    void TransferSTLStyleArray(std::string& data);
    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data)
    {
        int32_t count = 0;
        BeginArrayField("Array", "Array", &count, kNoTransferMetaFlags);
        T element{};
        Transfer(element, "data");
        EndArrayField();
    }

    void TransferPPtrInstanceID(int32_t& instanceID);

    // A raw blob: the count and one "data" byte node, then Align.
    void TransferTypelessData(uint32_t& byteSize, void* data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // The blob's bytes: nothing to describe.
    void TransferTypelessDataContents(uint32_t byteSize, void* data) { m_TypelessDataMarker = 0; }

    TypeTree* GetActiveNode() const { return m_ActiveFather; }

private:
    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int m_Index;
    int m_SimulatedByteOffset;
    uint8_t m_TypelessDataMarker;
};

// Resets tree and fills it from the object's TransferTypeTree, with the size registered for its class.
void BuildTypeTreeForObject(Object& object, TypeTree& tree, uint32_t flags);
