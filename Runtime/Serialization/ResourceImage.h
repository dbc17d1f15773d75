// Resource images: side files of a serialized file ("resG", "res", "resS")
// whose bytes large arrays refer to by offset instead of holding them inline.
#pragma once

#include <cstddef>
#include <string>

enum ResourceImageKind : int
{
    kResourceImageGPU = 0,      // "resG", loaded whole
    kResourceImageCPU = 1,      // "res", loaded whole
    kResourceImageStreamed = 2, // "resS", path only; streamed by its user
    kResourceImageKindCount = 3,
};

// The extension of a kind: "resG", "res" or "resS".
const char* GetResourceImageExtension(ResourceImageKind kind);

class ResourceImage
{
public:
    // A streamed image keeps the path only; otherwise the whole file is read in.
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const void* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    void* m_Data;
    size_t m_Size;
    std::string m_Path; // empty for loaded images
};

// The images of one serialized file, indexed by kind; the set does not own them.
struct ResourceImageSet
{
    ResourceImage* images[kResourceImageKindCount] = {nullptr, nullptr, nullptr};
};

// Where a streamed field's bytes are: for the user that streams them later.
struct StreamingInfo
{
    size_t offset = 0;
    size_t size = 0;
    std::string path;
};
