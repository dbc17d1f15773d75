// The transfer protocol shared by every serialization visitor: the transfer
// flags word, the per-field meta flags, type traits and the TRANSFER macros.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Transfer flags: one word in every visitor.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    kReadWriteFromSerializedFile = 0x1,   // references convert between instance IDs and file/path IDs
    kTypeTreeSkipUnnumberedNodes = 0x20,  // nodes with meta flag 0x1000 get no index
    kReadFromSerializedFile = 0x100,      // every read from a serialized file
    kSwapEndianess = 0x200,               // the data is in the opposite byte order
    kCopyObjectStateInMemory = 0x4000,    // copy between objects of one class; file-only base fields skipped
    kThreadedLoadFlag = 0x800000,         // read on the loading thread
    kBuiltinResourceFileFlag = 0x1000000, // the file is a builtin resource file
};

// Meta flags: one word per field. Bits not named here travel untouched.
enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    kStrongReferenceMetaFlag = 0x40,          // followed when collecting an object's dependencies
    kToggleMetaFlag = 0x100,                  // a byte shown and animated as a bool
    kUnnumberedNodeMetaFlag = 0x1000,         // no index when the transfer flags hold 0x20
    kAlignBytesMetaFlag = 0x4000,             // the stream is aligned to 4 bytes after this field
    kAnyChildUsesAlignBytesMetaFlag = 0x8000, // some descendant carries 0x4000
    kNotAnimatableMetaFlag = 0x800000,        // no curve binds to this field or below it
};

inline TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return static_cast<TransferMetaFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// Common state of every visitor. Visitors are not polymorphic; a class's
// template Transfer function is instantiated once per visitor.
//
// A visitor offers:
//   Transfer(data, name, metaFlags)       one field: opens it, visits it through SerializeTraits, closes it
//   TransferBasicData(value)              a fixed-size number (int, float, bool, UInt8, ...)
//   TransferSTLStyleArray(container)      a std::string or std::vector: count, then elements
//   TransferPPtrInstanceID(instanceID)    an object reference
//   TransferTypelessData(size, data, name, meta), then TransferTypelessDataContents(size, data): a raw blob
//   Align()                               4-byte alignment of the binary stream
//   SetVersion(version)                   serialized version of the current field
//   IsReading() / IsWriting()             static: whether bytes come in or go out
class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = 0)
        : m_Flags(flags)
    {
    }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool IsSerializingForFile() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool IsCopyingObjectState() const { return (m_Flags & kCopyObjectStateInMemory) != 0; }
    bool IsThreadedLoad() const { return (m_Flags & kThreadedLoadFlag) != 0; }

    // Fields that a visitor ignores still take part in the others; SetVersion is a no-op by default.
    void SetVersion(int) {}

protected:
    uint32_t m_Flags;
};

// How a type is named in type trees and how it is visited. The default is a
// structure with its own "static const char* GetTypeString()" and
// "template<class T> void Transfer(T& transfer)".
template<class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    // Smallest number of bytes one element can take in a stream; bounds element
    // counts read from files before anything is allocated.
    static constexpr uint32_t kMinimumBinarySize = 1;
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

#define NORVA_BASIC_SERIALIZE_TRAITS(Type, Name)                     \
    template<>                                                       \
    struct SerializeTraits<Type>                                     \
    {                                                                \
        static const char* GetTypeString() { return Name; }          \
        static constexpr uint32_t kMinimumBinarySize = sizeof(Type); \
        template<class TransferFunction>                             \
        static void Transfer(Type& data, TransferFunction& transfer) \
        {                                                            \
            transfer.TransferBasicData(data);                        \
        }                                                            \
    };

NORVA_BASIC_SERIALIZE_TRAITS(int32_t, "int")
NORVA_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
NORVA_BASIC_SERIALIZE_TRAITS(float, "float")
NORVA_BASIC_SERIALIZE_TRAITS(double, "double")
NORVA_BASIC_SERIALIZE_TRAITS(bool, "bool")
NORVA_BASIC_SERIALIZE_TRAITS(char, "char")
NORVA_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
NORVA_BASIC_SERIALIZE_TRAITS(int8_t, "SInt8")
NORVA_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
NORVA_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
NORVA_BASIC_SERIALIZE_TRAITS(int64_t, "SInt64")
NORVA_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")

#undef NORVA_BASIC_SERIALIZE_TRAITS

template<>
struct SerializeTraits<std::string>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template<class T, class A>
struct SerializeTraits<std::vector<T, A>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(std::vector<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template<class T>
class PPtr;

// References: "PPtr<ClassName>" with "m_FileID" and "m_PathID".
template<class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        int32_t id = data.GetInstanceID();
        transfer.TransferPPtrInstanceID(id);
        data.SetInstanceID(id);
    }
};

// One field named after the member: TRANSFER(m_Name).
#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)

// In a class derived from Object: the template field visit plus the four
// virtual transfers that instantiate it.
#define DECLARE_OBJECT_SERIALIZE()                                 \
    template<class TransferFunction>                               \
    void Transfer(TransferFunction& transfer);                     \
    void TransferWrite(BinaryWriteTransfer& transfer) override;    \
    void TransferRead(BinaryReadTransfer& transfer) override;      \
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override; \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

// In the .cpp of a class that others derive from, after its Transfer template:
// compiles the field visit for the four visitors so that a derived class in any
// module can call Super::Transfer.
#define INSTANTIATE_OBJECT_TRANSFER(ClassName)                                    \
    template void ClassName::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&); \
    template void ClassName::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);   \
    template void ClassName::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);     \
    template void ClassName::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// In the class's .cpp, after its Transfer template and TransferImplementation.h. The type tree opens the class's "Base" root when
// no node is open.
#define IMPLEMENT_OBJECT_SERIALIZE(ClassName)                                               \
    void ClassName::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }    \
    void ClassName::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }      \
    void ClassName::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); } \
    void ClassName::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }
