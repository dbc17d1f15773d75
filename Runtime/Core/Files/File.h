// File: positioned reads and writes on one stdio stream.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Open modes by index: "rb", "wb", "r+b", "ab".
enum FilePermission : int
{
    kReadPermission = 0,
    kWritePermission = 1,
    kReadWritePermission = 2,
    kAppendPermission = 3,
};

// File::Open flags.
enum FileOpenFlags : int
{
    kSilentReturnOnOpenFail = 1 << 0, // no report when the file can not be opened
    kRetryOnOpenFail = 1 << 1,        // five attempts, 0.2 s apart
};

class File
{
public:
    File() = default;
    // Frees the path only: owners call Close.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int modeIndex, int flags = 0);
    // Always true; a failing close is reported. The stream and path are dropped either way.
    bool Close();

    // Bytes read at the stream's position (fewer at the end of the file, 0 on a stream error).
    int ReadSequential(void* buffer, int size);
    // The same after moving to position; 0 when the move fails.
    int Read(int position, void* buffer, int size);
    // All bytes or false.
    bool Write(const void* data, int size);
    bool WriteAt(int position, const void* data, int size);

    int GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    bool IsOpen() const { return m_Stream != nullptr; }
    // The open stream, for platform calls on it (locks); null when closed.
    FILE* GetStream() const { return m_Stream; }

private:
    bool MoveTo(int position);

    int m_Position = 0;
    std::string m_Path;
    FILE* m_Stream = nullptr;
};
