// Whole-file helpers, existence tests, directories and the engine's well-known
// folders. Relative paths resolve against the process base directory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <set>
#include <string>

// The process-wide base directory (the player's data folder); empty at load.
void SetBaseDirectory(const std::string& path);
std::string GetBaseDirectory();
void ClearBaseDirectory();

// The path when it is absolute, else the base directory joined with it.
std::string PathToAbsolutePath(const std::string& path);
// On this platform paths are already native: nothing changes.
void ToPlatformPath(std::string& path);

// Opens the absolute path with mode "rb", "wb", "r+b" or "ab" by index; null on failure.
FILE* OpenFileWithMode(const std::string& path, int modeIndex);
// Size in bytes; 0 when the file can not be opened.
int GetFileLength(const std::string& path);
// True when exactly length bytes were read from the start of the file.
bool ReadFileIntoBuffer(const std::string& path, void* buffer, size_t length);
// The whole file; false (and an empty string) on a short read or an unknown size.
bool ReadWholeFileToString(std::string& out, const std::string& path);
bool WriteBufferToFile(const void* data, size_t length, const std::string& path);
// Writes all bytes to the open descriptor (retrying short and interrupted writes)
// and makes them durable with fsync; false on any failure, errno telling why.
bool WriteAllDurably(int fd, const void* data, size_t length);

// The absolute path exists and is a regular file / a directory (links followed).
bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
// A file that can not be opened or locked, or a directory holding one.
bool IsPathInUse(const std::string& path);

// Names a directory listing leaves out: empty, hidden, "cvs", backups ("~") and ".tmp" files.
bool IsIgnoredFileName(const char* name, size_t length);
// Inserts path/name for every entry that is not ignored; false when the directory can not be opened.
bool ListDirectory(const std::string& path, std::set<std::string>& out);

bool CreateSingleDirectory(const std::string& path);
// Creates the missing folders from the top down.
bool CreateDirectoryWithParents(const std::string& path);
// Deletes a file, or a directory with everything in it (links are removed, not followed).
bool DeleteFileOrDirectory(const std::string& path);
// Platform rename of the two paths as given.
bool RenamePath(const std::string& from, const std::string& to);

// Bundle + "Data".
std::string GetDataPath();
// Data path + "Raw".
std::string GetStreamingAssetsPath();
// The user's documents / caches directory, created when missing; "" when unavailable.
std::string GetPersistentDataPath();
std::string GetTemporaryCachePath();
