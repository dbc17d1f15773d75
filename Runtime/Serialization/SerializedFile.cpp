// Serialized files: header and metadata parsing with every size, count and offset
// from the file treated as untrusted; object production and reading; file images
// for the writers.
#include "Runtime/Serialization/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/FileCacherRead.h"
#include "Runtime/Serialization/MemoryCacherReadBlocks.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Objects/ClassIDs.h"

// Reads a serialized file into a sorted object table and a list of externals, creates or fills
// objects from their byte ranges, and builds such files in memory. Reading starts with one of the
// two read initializers, which open a source and run the header and metadata parsers; objects can
// then be looked up and read by path ID. Writing starts with InitializeWrite, collects objects
// with WriteObject and ends in WriteFileImage. Both directions share the object table, which must
// stay strictly ordered by path ID because lookups and insertions use binary search.
const char* const kSerializedFileEngineVersion = "4.6.3f1";

namespace
{
enum
{
    // Table entries that carry 1012 are changed to 1011 while the metadata is parsed, so the rest
    // of the class meets only the second value.
    kOldEditorClassID = 1012,
    kRemappedEditorClassID = 1011,
    // Must be a power of two, because AlignUp builds its mask from it.
    kWriteObjectAlignment = 8,
};

uint32_t SwapBytes32(uint32_t value) { return __builtin_bswap32(value); }
uint16_t SwapBytes16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

// Builds the value from single bytes, so the result doesn't depend on the processor's byte order:
// 00 00 01 02 gives 258.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Bounded reader over the metadata block. A field that does not fit marks the
// reader failed and reads nothing; strings end at their zero byte or the block end.
class MetadataReader
{
public:
    // The block is borrowed and must outlive the reader. The swap flag affects numbers only;
    // strings are taken byte for byte.
    MetadataReader(const uint8_t* data, size_t size, bool swap)
        : m_Cursor(data)
        , m_End(data + size)
        , m_Swap(swap)
        , m_Failed(false)
    {
    }

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }

    uint32_t Read32()
    {
        uint32_t value = 0;
        if (!Take(&value, 4))
            return 0;
        return m_Swap ? SwapBytes32(value) : value;
    }
    uint16_t Read16()
    {
        uint16_t value = 0;
        if (!Take(&value, 2))
            return 0;
        return m_Swap ? SwapBytes16(value) : value;
    }
    // Never fails the reader: with no zero byte it takes the rest of the block, and at the block's
    // end it yields an empty string. Callers that need the data to be complete must rely on a
    // later number read.
    void ReadString(std::string& out)
    {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(m_Cursor, 0, Remaining()));
        if (end == nullptr)
        {
            out.assign(reinterpret_cast<const char*>(m_Cursor), Remaining());
            m_Cursor = m_End;
            return;
        }
        out.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(end - m_Cursor));
        m_Cursor = end + 1;
    }
    // Refuses (failing the reader) a count that the rest of the block cannot hold.
    bool CheckCount(int32_t count, size_t minimumEntrySize)
    {
        // The product is taken in 64 bits so that a huge count can't wrap to a small one. With 100
        // bytes left and 20-byte entries, 5 pass and 6 fail. This runs before memory is reserved
        // for the entries.
        if (count < 0 || uint64_t(count) * minimumEntrySize > Remaining())
            m_Failed = true;
        return !m_Failed;
    }

private:
    // Failure is sticky: after one field doesn't fit, later numbers read as 0 without moving the
    // cursor. Callers can therefore read several fields in a row and test Failed once, before
    // using them.
    bool Take(void* destination, size_t size)
    {
        if (m_Failed || Remaining() < size)
        {
            m_Failed = true;
            return false;
        }
        std::memcpy(destination, m_Cursor, size);
        m_Cursor += size;
        return true;
    }

    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed;
};

// Counterpart of MetadataReader: appends to the caller's array, swapping numbers when the target
// byte order differs. It has no failure state.
class MetadataWriter
{
public:
    MetadataWriter(std::vector<uint8_t>& out, bool swap)
        : m_Out(out)
        , m_Swap(swap)
    {
    }
    void Write32(uint32_t value)
    {
        if (m_Swap)
            value = SwapBytes32(value);
        Append(&value, 4);
    }
    void Write16(uint16_t value)
    {
        if (m_Swap)
            value = SwapBytes16(value);
        Append(&value, 2);
    }
    // The extra byte is the terminating zero that ReadString looks for; a zero inside the text
    // would end it early on reading.
    void WriteString(const std::string& text) { Append(text.c_str(), text.size() + 1); }

private:
    void Append(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }
    std::vector<uint8_t>& m_Out;
    bool m_Swap;
};

void StoreBigEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}

// Two forms pass: text with a newline passes if exactly "1" follows the first newline, whatever
// stands before it; text without one must equal the engine version exactly.
bool IsVersionAccepted(const std::string& version)
{
    size_t newline = version.find('\n');
    if (newline != std::string::npos)
        return version.compare(newline + 1, std::string::npos, "1") == 0;
    return version == kSerializedFileEngineVersion;
}

// Rounds up by adding alignment - 1 and clearing the low bits: 13 with alignment 8 gives 20, then
// 16. A multiple stays as it is.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Version 1 is refused although it lies below the upper limit; 0 is accepted. Reader and image
// writer share this test.
bool IsFormatVersionSupported(uint32_t version) { return version != 1 && version <= kLatestSerializedFileVersion; }
}

SerializedFile::SerializedFile()
    : m_StartOffset(0)
    , m_FileEndianess(0)
    , m_HasDestroyedObjects(false)
    , m_IsMemoryBacked(false)
    , m_IsExplicitlyLoaded(false)
    , m_IsWriting(false)
    , m_Options(0)
    , m_TargetPlatform(-2)
    , m_FormatVersion(0)
    , m_ReadFile(nullptr)
{
}

// The read source is owned here, whichever initializer created it; it stays null for a file that
// is only written.
SerializedFile::~SerializedFile() { NORVA_DELETE(m_ReadFile, kMemFile); }

std::string SerializedFile::GetSourceName() const { return m_ReadFile != nullptr ? m_ReadFile->GetSourceName() : std::string(); }

// The start offset lets a serialized file sit inside a larger one: positions in the header and the
// table count from it. A false result means the header or metadata was refused.
bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageSet& resourceImages, size_t blockSize,
                                    size_t maxCachedBlocks, uint32_t options, size_t startOffset)
{
    m_ReadFile = NORVA_NEW(FileCacherRead, kMemFile, path, blockSize, maxCachedBlocks);
    m_ResourceImages = resourceImages;
    m_Options = options | kReadFromSerializedFile;
    m_FileEndianess = (options & kSwapEndianess) ? 1 : 0;
    m_StartOffset = startOffset;
    return ReadHeader();
}

// Same course as InitializeRead, but over memory split into blocks of a fixed size, and with no
// resource images set.
bool SerializedFile::InitializeReadFromMemory(uint8_t** blocks, size_t length, size_t startOffset, uint32_t options)
{
    m_IsMemoryBacked = true;
    m_ReadFile = NORVA_NEW(MemoryCacherReadBlocks, kMemFile, blocks, length, static_cast<size_t>(kSerializedFileMemoryBlockSize));
    m_Options = options | kReadFromSerializedFile;
    m_FileEndianess = (options & kSwapEndianess) ? 1 : 0;
    m_StartOffset = startOffset;
    return ReadHeader();
}

// Has to run before WriteObject, which refuses to work until the writing flag is set. No read
// source is opened.
void SerializedFile::InitializeWrite(uint32_t options)
{
    m_IsWriting = true;
    m_Options = options;
}

bool SerializedFile::ReadHeader()
{
    // All positions are 64-bit: header values are untrusted and start offset + size may not wrap.
    const uint64_t sourceLength = m_ReadFile->GetSourceLength();
    const uint64_t start = m_StartOffset;
    // The length is tested first because the subtraction is unsigned and would wrap for a source
    // shorter than a header.
    if (sourceLength < kSerializedFileHeaderSize || start > sourceLength - kSerializedFileHeaderSize)
        return false;

    uint8_t header[kSerializedFileHeaderSize];
    m_ReadFile->ReadRange(header, m_StartOffset, kSerializedFileHeaderSize);
    // The header numbers are big-endian in every format; the endianness byte read below governs
    // the metadata and object data only.
    const uint64_t metadataSize = ReadBigEndian32(header + 0);
    const uint64_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint64_t dataOffset = ReadBigEndian32(header + 12);

    if (metadataSize == 0xFFFFFFFFu || !IsFormatVersionSupported(version))
        return false;

    uint64_t metadataPosition;
    uint64_t metadataLength;
    uint64_t objectLimit;
    if (version >= 9)
    {
        if (start + fileSize > sourceLength || dataOffset > fileSize)
            return false;
        // From format 9 the endianness byte is in the header and the metadata follows directly.
        // Object starts are relative to the data offset, and objects may reach to the end of the
        // file.
        m_FileEndianess = header[16];
        metadataPosition = start + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    else
    {
        if (metadataSize == 0 || start + fileSize > sourceLength || metadataSize > fileSize)
            return false;
        // Before format 9 the metadata closes the file and its size includes the endianness byte
        // in front. With file size 1000 and metadata size 200, that byte is at 800, the metadata
        // is the 199 bytes from 801, and objects must end by 800.
        uint64_t endianessPosition = start + fileSize - metadataSize;
        m_ReadFile->ReadRange(&m_FileEndianess, endianessPosition, 1);
        metadataPosition = endianessPosition + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        objectLimit = fileSize - metadataSize;
    }

    if (m_FileEndianess > 1)
        return false;

    // A metadata block reaching past the file would be read from beyond it.
    if (version >= 9 && kSerializedFileHeaderSize + metadataLength > fileSize)
    {
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", GetSourceName().c_str()));
        return false;
    }

    m_FormatVersion = version;
    uint8_t* metadata = nullptr;
    // Both branches have bounded the length by the file size at this point, so a corrupt header
    // can't ask for more memory than the source is long. An empty block leaves the pointer null,
    // which ParseMetadata accepts.
    if (metadataLength != 0)
    {
        metadata = static_cast<uint8_t*>(NORVA_MALLOC(kMemSerialization, metadataLength));
        m_ReadFile->ReadRange(metadata, metadataPosition, metadataLength);
    }
    bool parsed = ParseMetadata(metadata, metadataLength, version, dataOffset, objectLimit);
    NORVA_FREE(kMemSerialization, metadata);
    if (!parsed)
    {
        // Parsing may stop halfway through a table; clearing both keeps lookups from finding
        // entries of a refused file.
        m_Objects.clear();
        m_Externals.clear();
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", GetSourceName().c_str()));
        return false;
    }
    return true;
}

// Walks the block strictly in order, since each field's position depends on the ones before it;
// which fields exist depends on the format version. WriteFileImage must emit the same sequence.
// False means the block is refused, and the caller then clears the tables.
bool SerializedFile::ParseMetadata(const uint8_t* metadata, size_t size, uint32_t version, uint64_t dataOffset,
                                   uint64_t objectLimit)
{
    static const uint8_t kEmpty = 0;
    // A null block is replaced by a real address, so that the pointer arithmetic and memchr are
    // valid even with size 0.
    MetadataReader reader(metadata != nullptr ? metadata : &kEmpty, size, m_FileEndianess == 1);

    std::string engineVersion;
    if (version >= 7)
        reader.ReadString(engineVersion);

    if (version >= 8)
    {
        m_TargetPlatform = static_cast<int32_t>(reader.Read32());
        if (reader.Failed())
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(
                FormatString("The file can not be loaded because it was created for another build target that is not compatible "
                             "with this platform.\n"
                             "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                             "File's Build target is: %d\n",
                             m_TargetPlatform));
            return false;
        }
    }

    const uint32_t typeTreesPresent = reader.Read32();
    if (reader.Failed())
        return false;
    if (typeTreesPresent != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    // The short circuit matters: before format 7 the field doesn't exist, so nothing may be read
    // for it.
    const bool longPathIDs = version >= 7 && reader.Read32() != 0;

    const int32_t objectCount = static_cast<int32_t>(reader.Read32());
    // The sum is 24 bytes with long path IDs and 20 without, matching the reads in the loop below.
    const size_t entrySize = (longPathIDs ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    if (reader.Failed() || !reader.CheckCount(objectCount, entrySize))
        return false;

    m_Objects.clear();
    m_Objects.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        ObjectTableEntry entry;
        if (longPathIDs)
        {
            uint32_t first = reader.Read32();
            uint32_t second = reader.Read32();
            // Only the low half of a 64-bit ID is kept. Each word is already swapped, but the word
            // order is not: ID 5 arrives as 5, 0 in a little-endian file and as 0, 5 in a
            // big-endian one.
            entry.localIdentifierInFile = static_cast<int32_t>(m_FileEndianess == 1 ? second : first);
        }
        else
            entry.localIdentifierInFile = static_cast<int32_t>(reader.Read32());

        // Widening before the addition keeps a large start from overflowing. A stored start of 16
        // with data offset 4096 becomes 4112, counted from the file's start.
        const int64_t byteStart = int64_t(static_cast<int32_t>(reader.Read32())) + int64_t(dataOffset);
        const int64_t byteSize = static_cast<int32_t>(reader.Read32());
        entry.typeID = static_cast<int32_t>(reader.Read32());
        entry.classID = static_cast<int16_t>(reader.Read16());
        entry.isDestroyed = static_cast<int16_t>(reader.Read16());
        if (reader.Failed() || byteStart < 0 || byteSize < 0 || uint64_t(byteStart + byteSize) > objectLimit)
            return false;
        // Entries are found by binary search: a table out of order is corrupt.
        if (!m_Objects.empty() && entry.localIdentifierInFile <= m_Objects.back().localIdentifierInFile)
            return false;

        // The narrowing loses nothing: both values are non-negative and their sum is within a
        // limit that came from a 32-bit header field.
        entry.byteStart = static_cast<uint32_t>(byteStart);
        entry.byteSize = static_cast<uint32_t>(byteSize);
        // Both fields are tested separately, because an entry's type ID and class ID may differ.
        if (entry.typeID == kOldEditorClassID)
            entry.typeID = kRemappedEditorClassID;
        if (entry.classID == kOldEditorClassID)
            entry.classID = kRemappedEditorClassID;
        m_Objects.push_back(entry);
    }

    // The engine version matters only when there are objects to read; files opened with the
    // builtin resource flag are exempt.
    if (typeTreesPresent == 0 && !m_Objects.empty() && (m_Options & kBuiltinResourceFileFlag) == 0 &&
        !IsVersionAccepted(engineVersion))
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                                 GetSourceName().c_str(), kSerializedFileEngineVersion, engineVersion.c_str()));
        return false;
    }

    const int32_t externalCount = static_cast<int32_t>(reader.Read32());
    // Smallest entry: the path's zero byte, after the GUID and type (5 and later) and the unnamed string (6 and later).
    const size_t externalSize = 1 + (version >= 5 ? 20 : 0) + (version >= 6 ? 1 : 0);
    if (reader.Failed() || !reader.CheckCount(externalCount, externalSize))
        return false;

    m_Externals.clear();
    m_Externals.resize(static_cast<size_t>(externalCount));
    std::string discarded;
    for (ExternalReference& external : m_Externals)
    {
        if (version >= 5)
        {
            if (version >= 6)
                reader.ReadString(discarded);
            for (uint32_t& word : external.guid)
                word = reader.Read32();
            external.type = static_cast<int32_t>(reader.Read32());
        }
        reader.ReadString(external.pathName);
        if (reader.Failed())
            return false;
    }

    // The closing string is where WriteFileImage puts the user text; reading drops it.
    if (version >= 5)
        reader.ReadString(discarded);
    return !reader.Failed();
}

// Returns a pointer into the table, or null for an unknown ID. Destroyed entries are returned too,
// so callers must check that flag. Inserting into the table invalidates the pointer.
const ObjectTableEntry* SerializedFile::FindEntry(int32_t localIdentifierInFile) const
{
    if (m_Objects.empty())
        return nullptr;
    // Path IDs strictly increase through the table: in a file numbered without
    // gaps, an entry sits at its ID's distance from the first one.
    const int64_t guess = int64_t(localIdentifierInFile) - m_Objects.front().localIdentifierInFile;
    // With IDs 1, 2, 3, 4, looking up 3 guesses index 2 and hits at once. With 1, 3, 7 the same
    // guess lands on 7, so the binary search decides. The 64-bit difference can't overflow for
    // distant IDs.
    if (guess >= 0 && guess < int64_t(m_Objects.size()) &&
        m_Objects[size_t(guess)].localIdentifierInFile == localIdentifierInFile)
        return &m_Objects[size_t(guess)];
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifierInFile,
                                  [](const ObjectTableEntry& entry, int32_t id) { return entry.localIdentifierInFile < id; });
    if (found == m_Objects.end() || found->localIdentifierInFile != localIdentifierInFile)
        return nullptr;
    return &*found;
}

bool SerializedFile::IsAvailable(int32_t localIdentifierInFile) const
{
    const ObjectTableEntry* entry = FindEntry(localIdentifierInFile);
    return entry != nullptr && entry->isDestroyed == 0;
}

// Answers for destroyed entries as well; -1 means that the ID isn't in the table.
int SerializedFile::GetClassID(int32_t localIdentifierInFile) const
{
    const ObjectTableEntry* entry = FindEntry(localIdentifierInFile);
    return entry != nullptr ? entry->classID : -1;
}

// Appends in ascending ID order without clearing the output. Classes that are unregistered or have
// no factory are left out, as nothing could be produced from them.
void SerializedFile::GetAllLoadableObjectIDs(std::vector<int32_t>& out) const
{
    for (const ObjectTableEntry& entry : m_Objects)
    {
        if (entry.isDestroyed != 0)
            continue;
        const RTTI* rtti = GetClassRTTI(entry.classID);
        if (rtti != nullptr && rtti->factory != nullptr)
            out.push_back(entry.localIdentifierInFile);
    }
}

// The table is sorted, so the last entry has the highest ID; destroyed entries count too.
int32_t SerializedFile::GetHighestPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().localIdentifierInFile; }

// Returns whether the ID was already in the table. An unknown ID gets an empty entry marked
// destroyed, so the deletion is recorded and written out with the others.
bool SerializedFile::MarkObjectDestroyed(int32_t localIdentifierInFile)
{
    m_HasDestroyedObjects = true;
    // Searches directly instead of through FindEntry because a miss must also give the position
    // where inserting keeps the order.
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifierInFile,
                                  [](const ObjectTableEntry& entry, int32_t id) { return entry.localIdentifierInFile < id; });
    if (found != m_Objects.end() && found->localIdentifierInFile == localIdentifierInFile)
    {
        found->isDestroyed = 1;
        return true;
    }
    ObjectTableEntry entry = {localIdentifierInFile, 0, 0, 0, 0, 1};
    m_Objects.insert(found, entry);
    return false;
}

int SerializedFile::AddExternal(const ExternalReference& reference)
{
    m_Externals.push_back(reference);
    // The returned index is one-based: the first external gets 1.
    return static_cast<int>(m_Externals.size());
}

// Fills the given object, or creates one if the pointer is null. If the ID is unknown or
// destroyed, or there is no source, the pointer is left as it came, so a caller that passed null
// sees null.
void SerializedFile::ReadObject(int32_t localIdentifierInFile, InstanceID instanceID, ObjectCreationMode mode, bool isPersistent,
                                Object*& object)
{
    const ObjectTableEntry* entry = FindEntry(localIdentifierInFile);
    if (entry == nullptr || entry->isDestroyed != 0 || m_ReadFile == nullptr)
        return;

    // The binary transfers have no byte-swapping form: refuse rather than make an object of zeros.
    if (m_FileEndianess != 0)
    {
        ErrorString(
            FormatString("Could not read object %d of file '%s': its data is big-endian, which this platform can not read.",
                         localIdentifierInFile, GetSourceName().c_str()));
        return;
    }

    // Remembers who made the object: one created here may be deleted on failure, one passed in
    // belongs to the caller.
    bool produced = false;
    if (object == nullptr)
    {
        object = ProduceObject(entry->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorString("Could not produce class with ID " + IntToString(entry->classID));
            return;
        }
        produced = true;
    }
    object->SetIsPersistent(isPersistent);

    uint32_t flags = m_Options | kReadWriteFromSerializedFile;
    if (mode == kCreateObjectFromNonMainThread)
        flags |= kThreadedLoadFlag;
    BinaryReadTransfer transfer(flags);
    CachedBlockReader& reader = transfer.GetCachedReader();
    // The window is a position in the source, so the start offset is added. With offset 100 and
    // byte start 4112 it opens at 4212; a final position of 4312 then means 100 bytes read.
    const size_t windowStart = m_StartOffset + entry->byteStart;
    reader.Attach(m_ReadFile, windowStart, entry->byteSize);
    reader.SetResourceImageSet(m_ResourceImages);
    object->TransferRead(transfer);
    // The range flag is taken before Detach ends the reader's use of this window.
    const bool outOfRange = reader.IsOutOfRange();
    const size_t position = reader.Detach();
    const int64_t bytesRead = int64_t(position) - int64_t(windowStart);

    // A mismatch in either direction is reported, but a short read by itself doesn't reject the
    // object.
    if (bytesRead != int64_t(entry->byteSize))
    {
        if (entry->classID == kClassMonoBehaviour)
            ErrorString(FormatString(
                "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                "Did you #ifdef NORVA_EDITOR a section of your serialized properties in any of your scripts?",
                static_cast<int>(bytesRead), static_cast<int>(entry->byteSize)));
        else
            ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                                     ClassIDToString(entry->classID).c_str(), static_cast<int>(bytesRead),
                                     static_cast<int>(entry->byteSize)));
    }

    // Data that ran out of its window left the object partly zero: do not hand it out.
    if (produced && (outOfRange || bytesRead > int64_t(entry->byteSize)))
    {
        // The pointer is cleared along with the deletion, so the caller can't keep using the
        // object. An object that was passed in is kept even after such a read.
        DeleteObjectUnderLock(object);
        object = nullptr;
        return;
    }

    if (m_Options & kBuiltinResourceFileFlag)
        object->SetHideFlags(0xF);
}

// Appends the object's bytes to the data block and adds its table entry. Objects may come in any
// ID order: the data keeps call order while the table is sorted. Each refusal returns before data
// or table changes.
bool SerializedFile::WriteObject(Object& object, int32_t localIdentifierInFile)
{
    if (!m_IsWriting)
        return false;
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifierInFile,
                                  [](const ObjectTableEntry& entry, int32_t id) { return entry.localIdentifierInFile < id; });
    // An ID already marked destroyed is refused here too, since its entry occupies the same place
    // in the table.
    if (found != m_Objects.end() && found->localIdentifierInFile == localIdentifierInFile)
    {
        ErrorString(FormatString("Path ID %d is written twice.", localIdentifierInFile));
        return false;
    }

    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(object, bytes, m_Options | kReadWriteFromSerializedFile);

    const size_t start = AlignUp(m_WriteData.size(), kWriteObjectAlignment);
    // The reader takes starts and sizes as signed 32-bit numbers; larger ones would come back
    // negative and be refused.
    if (start + bytes.size() > 0x7FFFFFFFu)
    {
        ErrorString("Serialized file data exceeds 2 GB.");
        return false;
    }
    // Fills the gap up to the aligned start with zeros: after 13 bytes of data, the next object
    // starts at 16.
    m_WriteData.resize(start, 0);
    m_WriteData.insert(m_WriteData.end(), bytes.begin(), bytes.end());

    const int classID = object.QueryClassID();
    ObjectTableEntry entry = {localIdentifierInFile,
                              static_cast<uint32_t>(start),
                              static_cast<uint32_t>(bytes.size()),
                              classID,
                              static_cast<int16_t>(classID),
                              0};
    m_Objects.insert(found, entry);
    return true;
}

// Assembles the complete file from the collected data and tables. It changes no member, so one set
// of objects can be written with several settings. The metadata is built first because its size
// decides where the other parts go.
bool SerializedFile::WriteFileImage(const SerializedFileWriteSettings& settings, std::vector<uint8_t>& image) const
{
    const uint32_t version = settings.formatVersion;
    // Long path IDs need format 7, the first one with a field that announces them.
    if (!IsFormatVersionSupported(version) || settings.metadataEndianess > 1 || (settings.longPathIDs && version < 7))
        return false;

    std::vector<uint8_t> metadata;
    MetadataWriter writer(metadata, settings.metadataEndianess == 1);
    if (version >= 7)
        writer.WriteString(settings.engineVersion);
    if (version >= 8)
        writer.Write32(static_cast<uint32_t>(settings.targetPlatform));
    writer.Write32(0); // no type trees
    if (version >= 7)
        writer.Write32(settings.longPathIDs ? 1 : 0);

    // Format 9 places object data after the metadata; earlier formats right after the header.
    const size_t objectBase = version >= 9 ? 0 : AlignUp(kSerializedFileHeaderSize, kWriteObjectAlignment);
    writer.Write32(static_cast<uint32_t>(m_Objects.size()));
    for (const ObjectTableEntry& entry : m_Objects)
    {
        if (settings.longPathIDs)
        {
            uint32_t low = static_cast<uint32_t>(entry.localIdentifierInFile);
            // Extends the sign into the upper word: -2 is stored as 0xFFFFFFFE and 0xFFFFFFFF.
            uint32_t high = entry.localIdentifierInFile < 0 ? 0xFFFFFFFFu : 0u;
            // The 64-bit value in the metadata byte order: low word first only in little-endian.
            writer.Write32(settings.metadataEndianess == 1 ? high : low);
            writer.Write32(settings.metadataEndianess == 1 ? low : high);
        }
        else
            writer.Write32(static_cast<uint32_t>(entry.localIdentifierInFile));
        // A destroyed entry owns no data; zero start and size also pass the reader's range check.
        writer.Write32(entry.isDestroyed != 0 ? 0 : static_cast<uint32_t>(objectBase + entry.byteStart));
        writer.Write32(entry.isDestroyed != 0 ? 0 : entry.byteSize);
        writer.Write32(static_cast<uint32_t>(entry.typeID));
        writer.Write16(static_cast<uint16_t>(entry.classID));
        writer.Write16(static_cast<uint16_t>(entry.isDestroyed));
    }
    writer.Write32(static_cast<uint32_t>(m_Externals.size()));
    for (const ExternalReference& external : m_Externals)
    {
        if (version >= 5)
        {
            if (version >= 6)
                writer.WriteString(std::string());
            for (uint32_t word : external.guid)
                writer.Write32(word);
            writer.Write32(static_cast<uint32_t>(external.type));
        }
        writer.WriteString(external.pathName);
    }
    if (version >= 5)
        writer.WriteString(settings.userText);

    image.clear();
    uint64_t metadataSize;
    uint64_t dataOffset = 0;
    if (version >= 9)
    {
        metadataSize = metadata.size();
        // Object data starts on a 16-byte boundary: a header and metadata of 100 bytes together
        // put it at 112. The assignment below zeroes the gap.
        dataOffset = AlignUp(kSerializedFileHeaderSize + metadata.size(), 16);
        image.assign(dataOffset, 0);
        std::memcpy(image.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
        image.insert(image.end(), m_WriteData.begin(), m_WriteData.end());
        // Set only after the assignment above, which would otherwise overwrite it with zero.
        image[16] = settings.metadataEndianess;
    }
    else
    {
        // Counts the endianness byte pushed in front of the metadata, which ReadHeader subtracts
        // again.
        metadataSize = metadata.size() + 1;
        image.assign(objectBase, 0);
        image.insert(image.end(), m_WriteData.begin(), m_WriteData.end());
        image.push_back(settings.metadataEndianess);
        image.insert(image.end(), metadata.begin(), metadata.end());
    }
    // File size and data offset are 32-bit header fields, so a larger image can't be described.
    if (image.size() > 0xFFFFFFFFu)
        return false;

    // The header is filled in last, once all sizes are known, and is big-endian whatever order the
    // metadata uses.
    StoreBigEndian32(image.data() + 0, static_cast<uint32_t>(metadataSize));
    StoreBigEndian32(image.data() + 4, static_cast<uint32_t>(image.size()));
    StoreBigEndian32(image.data() + 8, version);
    StoreBigEndian32(image.data() + 12, static_cast<uint32_t>(dataOffset));
    return true;
}
