// A serialized file: big-endian header, metadata (object table and external file
// references) and the objects' binary data. Opens on a file or on memory blocks,
// produces and reads single objects; also assembles new files for the data tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/ResourceImage.h"

class CacheReaderBase;

// Format versions this reader accepts: 0 and 2 to 9.
enum
{
    kSerializedFileHeaderSize = 20,
    kLatestSerializedFileVersion = 9,
    kSerializedFileTargetPlatform = 9, // the only build target whose files load here
    kSerializedFileBlockSize = 7168,   // file sources of the persistent manager
    kSerializedFileMemoryBlockSize = 102400,
};

extern const char* const kSerializedFileEngineVersion; // "4.6.3f1"

struct ObjectTableEntry
{
    int32_t localIdentifierInFile; // path ID
    uint32_t byteStart;            // relative to the file's start offset (data offset added)
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t isDestroyed; // non-zero: stripped, not in the file
};

struct ExternalReference
{
    std::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// How SerializedFile::WriteFileImage lays a file out.
struct SerializedFileWriteSettings
{
    uint32_t formatVersion = kLatestSerializedFileVersion;
    uint8_t metadataEndianess = 0; // 0 little-endian, 1 big-endian metadata
    bool longPathIDs = false;      // 8-byte path IDs (format 7 and later)
    std::string engineVersion = kSerializedFileEngineVersion;
    int32_t targetPlatform = kSerializedFileTargetPlatform;
    std::string userText;
    std::vector<int32_t> strippedLocalIDs; // written as destroyed entries without data
};

class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path through a block cache; false when the header or metadata is refused.
    bool InitializeRead(const std::string& path, const ResourceImageSet& resourceImages, size_t blockSize, size_t maxCachedBlocks,
                        uint32_t options, size_t startOffset);
    // Opens an image held in equal memory blocks of 102400 bytes; the blocks stay the caller's.
    bool InitializeReadFromMemory(uint8_t** blocks, size_t length, size_t startOffset, uint32_t options);
    // An empty file whose objects are added with WriteObject.
    void InitializeWrite(uint32_t options);

    // Produces the object when none is passed, then reads its data. The object stays as
    // passed (possibly null) when the path ID is absent, destroyed or cannot be read.
    void ReadObject(int32_t localIdentifierInFile, InstanceID instanceID, ObjectCreationMode mode, bool isPersistent,
                    Object*& object);

    bool IsAvailable(int32_t localIdentifierInFile) const;
    // Callers check availability first; -1 for an absent path ID.
    int GetClassID(int32_t localIdentifierInFile) const;
    // Path IDs of entries that are present and whose class has a factory, in table order.
    void GetAllLoadableObjectIDs(std::vector<int32_t>& out) const;
    int32_t GetHighestPathID() const;
    // True when the entry existed; otherwise a destroyed entry is inserted.
    bool MarkObjectDestroyed(int32_t localIdentifierInFile);

    // Returns the new external count, which is the new external's file ID.
    int AddExternal(const ExternalReference& reference);
    const ExternalReference& GetExternal(size_t index) const { return m_Externals[index]; }
    size_t GetExternalCount() const { return m_Externals.size(); }

    // Write side: the object's binary form (references as file and path IDs relative to the
    // active file of the persistent manager) is added under the path ID.
    bool WriteObject(Object& object, int32_t localIdentifierInFile);
    // The whole file: header, metadata and data, laid out for the format version.
    bool WriteFileImage(const SerializedFileWriteSettings& settings, std::vector<uint8_t>& image) const;

    const std::vector<ObjectTableEntry>& GetObjectTable() const { return m_Objects; }
    uint32_t GetOptions() const { return m_Options; }
    uint8_t GetEndianess() const { return m_FileEndianess; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    bool HasDestroyedObjects() const { return m_HasDestroyedObjects; }
    bool IsMemoryBacked() const { return m_IsMemoryBacked; }
    bool IsExplicitlyLoaded() const { return m_IsExplicitlyLoaded; }
    void SetExplicitlyLoaded(bool loaded) { m_IsExplicitlyLoaded = loaded; }
    bool IsWriting() const { return m_IsWriting; }
    const ResourceImageSet& GetResourceImages() const { return m_ResourceImages; }
    std::string GetSourceName() const;

private:
    bool ReadHeader();
    bool ParseMetadata(const uint8_t* metadata, size_t size, uint32_t version, uint64_t dataOffset, uint64_t objectLimit);
    const ObjectTableEntry* FindEntry(int32_t localIdentifierInFile) const;

    size_t m_StartOffset;
    std::vector<ObjectTableEntry> m_Objects;
    uint8_t m_FileEndianess;
    bool m_HasDestroyedObjects;
    bool m_IsMemoryBacked;
    bool m_IsExplicitlyLoaded;
    bool m_IsWriting;
    uint32_t m_Options;
    int32_t m_TargetPlatform;
    uint32_t m_FormatVersion;
    std::vector<ExternalReference> m_Externals;
    CacheReaderBase* m_ReadFile;
    ResourceImageSet m_ResourceImages;
    std::vector<uint8_t> m_WriteData; // objects written so far, 8-byte aligned
};
