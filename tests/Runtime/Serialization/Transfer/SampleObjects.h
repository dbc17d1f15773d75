// Serializable test classes covering every field shape of the binary and
// type-tree visitors, and helpers that run a visit over bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// Gives the transfer tests objects whose fields pass through one templated Transfer body, so
// writing, reading and type-tree building share a single field order. The value structs nest
// inside the object classes, and each object class opens a "Base" root before visiting its fields
// for a type tree. RegisterSampleClasses has to run before objects are produced by class ID.
// WriteBytes and ReadBytes run a visit against memory, with no object needed.
struct Vector3Sample
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
    bool operator==(const Vector3Sample& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct QuaternionSample
{
    // The defaults form the identity rotation, so w starts at 1 while the rest start at 0.
    float x = 0, y = 0, z = 0, w = 1;
    static const char* GetTypeString() { return "Quaternionf"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
    }
};

enum SampleClassIDs
{
    // Each ID is used twice, in RegisterClass and in the class's QueryClassID, and the two must
    // agree.
    kSampleObjectClassID = 150,
    kTransformLikeClassID = 151,
    kScriptLikeClassID = 152,
};

// Every shape: numbers, an unaligned flag run, a string, vectors, a structure,
// a reference and a raw blob.
class SampleObject : public Object
{
public:
    SampleObject(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    int QueryClassID() const override { return kSampleObjectClassID; }
    static int GetClassIDStatic() { return kSampleObjectClassID; }
    static const char* GetClassStringStatic() { return "SampleObject"; }

    template<class T>
    void Transfer(T& transfer)
    {
        Object::Transfer(transfer);
        TRANSFER(m_Int);
        TRANSFER(m_Enabled);
        TRANSFER(m_Byte);
        // The bool and the byte before this take two bytes, so the stream is padded here before
        // the string's length. Moving this call changes the layout for writer, reader and tree
        // alike.
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_Values);
        TRANSFER(m_Position);
        TRANSFER(m_Other);
        TRANSFER(m_Names);
        // When writing, this holds the blob's current length; when reading, the transfer replaces
        // it with the stored length.
        uint32_t blobSize = static_cast<uint32_t>(m_Blob.size());
        transfer.TransferTypelessData(blobSize, m_Blob.data(), "m_Blob");
        // The buffer must have its final size before the contents are read into it. The next call
        // asks for data() again because resize can move the storage.
        if (T::IsReading())
            m_Blob.resize(blobSize);
        transfer.TransferTypelessDataContents(blobSize, m_Blob.data());
    }
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        // Passing this as the root's address gives the root offset 0 and lets member offsets be
        // measured from the object's start.
        transfer.BeginField("Base", "SampleObject", this, 0);
        Transfer(transfer);
        transfer.EndField();
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(mode); }

    int32_t m_Int = 0;
    bool m_Enabled = false;
    uint8_t m_Byte = 0;
    std::string m_Name;
    std::vector<int32_t> m_Values;
    Vector3Sample m_Position;
    PPtr<SampleObject> m_Other;
    std::vector<std::string> m_Names;
    std::vector<uint8_t> m_Blob;
    // Left out of Transfer, so it records the AwakeFromLoad calls in order without changing the
    // serialized layout.
    std::vector<int> awakeModes;
};

// The field layout of a transform, for path lookups.
class TransformLike : public Object
{
public:
    TransformLike(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    int QueryClassID() const override { return kTransformLikeClassID; }
    template<class T>
    void Transfer(T& transfer)
    {
        // Rotation comes before position and scale, and this order becomes the order of the tree's
        // children.
        TRANSFER(m_LocalRotation);
        TRANSFER(m_LocalPosition);
        TRANSFER(m_LocalScale);
    }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField("Base", "Transform", nullptr, 0);
        Transfer(transfer);
        transfer.EndField();
    }
    QuaternionSample m_LocalRotation;
    Vector3Sample m_LocalPosition;
    Vector3Sample m_LocalScale;
};

// A class whose serialized layout varies per object, like a script component.
class ScriptLike : public Object
{
public:
    ScriptLike(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    int QueryClassID() const override { return kScriptLikeClassID; }
    // Two objects of this class can differ in layout through m_HasExtra, so a type tree built from
    // one need not describe another.
    bool LayoutVariesPerObject() const override { return true; }
    void TransferWrite(BinaryWriteTransfer& transfer) override
    {
        // The write, read and type-tree bodies are spelled out separately and must list the same
        // fields under the same condition.
        TRANSFER(m_Speed);
        if (m_HasExtra)
            TRANSFER(m_Extra);
    }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        TRANSFER(m_Speed);
        // m_HasExtra is not in the stream, so it must be set on the target before reading. With it
        // false the visit covers the 4-byte speed; with it true, 8 bytes.
        if (m_HasExtra)
            TRANSFER(m_Extra);
    }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField("Base", "ScriptLike", nullptr, 0);
        TRANSFER(m_Speed);
        if (m_HasExtra)
            TRANSFER(m_Extra);
        transfer.EndField();
    }
    float m_Speed = 0;
    int32_t m_Extra = 0;
    bool m_HasExtra = false;
};

inline void RegisterSampleClasses()
{
    // The order matters: the object system and the Object base come first, then the sample
    // classes, and the derivation matrix last so that it covers them.
    InitializeObjectSystem();
    RegisterClass_Object();
    RegisterClass(kSampleObjectClassID, 0, "SampleObject", sizeof(SampleObject), &NewObjectForFactory<SampleObject>, false);
    RegisterClass(kTransformLikeClassID, 0, "Transform", sizeof(TransformLike), &NewObjectForFactory<TransformLike>, false);
    RegisterClass(kScriptLikeClassID, 0, "ScriptLike", sizeof(ScriptLike), &NewObjectForFactory<ScriptLike>, false);
    BuildDerivationMatrix();
}

// Runs visit(BinaryWriteTransfer&) into a fresh byte array.
template<class Visit>
std::vector<uint8_t> WriteBytes(Visit visit, uint32_t flags = 0)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().Attach(&sink);
    visit(transfer);
    // Finish comes before the return so that data still held by the cached writer reaches the
    // array.
    transfer.GetCachedWriter().Finish();
    return bytes;
}

// Runs visit(BinaryReadTransfer&) over the bytes; returns the position reached.
template<class Visit>
size_t ReadBytes(std::vector<uint8_t> bytes, Visit visit, uint32_t flags = 0)
{
    // The source reads the by-value parameter, which lives until the function returns. Comparing
    // the returned position with the input size shows whether a visit consumed everything.
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().Attach(&source, 0, bytes.size());
    visit(transfer);
    return transfer.GetCachedReader().Detach();
}
