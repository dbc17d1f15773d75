// Objects of the builtin resource file that a description names ("builtin:Diffuse",
// "builtin:Cube.fbx"): found by name and class in the file the player reads beside
// the data folder, so that the written reference leads to the same object there.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class BuiltinNames
{
public:
    // realPath: the builtin resource file to look in.
    explicit BuiltinNames(std::string realPath);

    // The instance ID of the builtin object whose m_Name is name and whose class is
    // classID or derives from it; false with why when there is none, or no file.
    bool Find(const std::string& name, int classID, int& instanceID, std::string& why);

    // Where the player reads the builtin resource file of a data folder.
    static std::string PathBesideDataFolder(const std::string& dataFolder);

private:
    bool Read(std::string& why);

    struct Entry
    {
        std::string name;
        int classID;
        int localIdentifier;
    };
    std::string m_RealPath;
    bool m_Read = false;
    std::vector<Entry> m_Entries;
};
