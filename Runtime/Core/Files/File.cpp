// File: a stdio stream with its own idea of the position, so that positioned
// reads and writes only seek when they must.
#include "Runtime/Core/Files/File.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/internal/FileInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
const int kOpenAttempts = 5;
// Seconds, spent between attempts only: five failed attempts pause four times, 0.8 s in all.
const double kOpenRetryPause = 0.2;

FileRetrySleepFunction gRetrySleep = nullptr;

void PauseBeforeRetry()
{
    if (gRetrySleep)
        gRetrySleep(kOpenRetryPause);
    else
        SleepSeconds(kOpenRetryPause);
}
}

void SetFileOpenRetrySleepForTests(FileRetrySleepFunction sleep) { gRetrySleep = sleep; }

bool File::Open(const std::string& path, int modeIndex, int flags)
{
    Close();
    m_Path = path;

    const int attempts = (flags & kRetryOnOpenFail) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            PauseBeforeRetry();
        m_Stream = OpenFileWithMode(path, modeIndex);
        if (m_Stream)
        {
            m_Position = 0;
            // An append stream starts at the position it reports, so the next Write finds
            // m_Position equal to its target and goes on without a seek.
            if (modeIndex == kAppendPermission)
                m_Position = static_cast<int>(ftello(m_Stream));
            return true;
        }
    }

    if (!(flags & kSilentReturnOnOpenFail))
        ErrorString("Failed to open file at path: " + path);
    return false;
}

bool File::Close()
{
    if (m_Stream)
    {
        // fclose flushes what stdio still buffers, so a failure here can be the first sign of data
        // that never reached the file. The stream is unusable after the call even when it fails,
        // hence the reset below.
        if (fclose(m_Stream) != 0)
            ErrorString("Closing file " + m_Path);
        m_Stream = nullptr;
    }
    m_Path.clear();
    return true;
}

// Callers check m_Stream first. After 100 bytes read from 0, a Read at 100 matches m_Position and
// goes straight to fread.
bool File::MoveTo(int position)
{
    if (position == m_Position)
        return true;
    if (fseeko(m_Stream, position, SEEK_SET) != 0)
        return false;
    m_Position = position;
    return true;
}

int File::ReadSequential(void* buffer, int size)
{
    if (!m_Stream)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (size <= 0)
        return 0;
    const size_t count = fread(buffer, 1, static_cast<size_t>(size), m_Stream);
    // A short count alone means the end of the file, and those bytes are still returned; ferror
    // tells a real failure apart.
    if (count < static_cast<size_t>(size) && ferror(m_Stream))
        return 0;
    m_Position += static_cast<int>(count);
    return static_cast<int>(count);
}

int File::Read(int position, void* buffer, int size)
{
    if (!m_Stream)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!MoveTo(position))
        return 0;
    return ReadSequential(buffer, size);
}

// Continues where the last read or write ended; WriteAt makes the check for a closed stream.
bool File::Write(const void* data, int size) { return WriteAt(m_Position, data, size); }

bool File::WriteAt(int position, const void* data, int size)
{
    if (!m_Stream)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!MoveTo(position))
        return false;
    // An empty write succeeds, though the position has already moved by then; a negative size
    // fails.
    if (size <= 0)
        return size == 0;
    if (fwrite(data, 1, static_cast<size_t>(size), m_Stream) != static_cast<size_t>(size))
        return false;
    m_Position += size;
    return true;
}
