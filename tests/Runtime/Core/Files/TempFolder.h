// A fresh folder under the system's temporary directory, deleted with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <string>
#include "Runtime/Core/Files/FileUtilities.h"

// Creates a uniquely named directory with mkdtemp on construction and deletes it by path on
// destruction. If creation fails the path stays empty and nothing is deleted. Copying is disabled
// because two owners would delete the same folder.
class TempFolder
{
public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/norva-files-XXXXXX";
        if (mkdtemp(&pattern[0]))
            m_Path = pattern;
    }
    ~TempFolder()
    {
        if (!m_Path.empty())
            DeleteFileOrDirectory(m_Path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
