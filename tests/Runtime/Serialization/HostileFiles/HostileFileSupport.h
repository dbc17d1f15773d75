// Test support: description lines of the data writer for game objects, transforms
// and text assets in one file "level".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hostile
{
inline std::string Reference(int pathID)
{
    return pathID == 0 ? std::string("pptr null\n") : "pptr level " + std::to_string(pathID) + "\n";
}

// The component list: (class ID, path ID) entries.
inline std::string Components(const std::vector<std::pair<int, int>>& entries)
{
    std::string text = "count " + std::to_string(entries.size()) + "\n";
    for (const auto& [classID, pathID] : entries)
        text += "int " + std::to_string(classID) + "\n" + Reference(pathID);
    return text;
}

inline std::string GameObjectLines(int pathID, const std::string& name, const std::string& components)
{
    return "object " + std::to_string(pathID) + " GameObject\n" + components + "uint 0\nstring \"" + name +
           "\"\nuint16 0\nbool 1\n";
}

// Identity rotation, position (1, 2, 3), unit scale.
inline std::string TransformLines(int pathID, int gameObject, const std::vector<int>& children, int father)
{
    std::string text = "object " + std::to_string(pathID) + " Transform\n" + Reference(gameObject);
    for (const char* value : {"0", "0", "0", "1", "1", "2", "3", "1", "1", "1"})
        text += std::string("float ") + value + "\n";
    text += "count " + std::to_string(children.size()) + "\n";
    for (int child : children)
        text += Reference(child);
    return text + Reference(father);
}

// Name "notes", text "hello".
inline std::string TextAssetLines(int pathID)
{
    return "object " + std::to_string(pathID) + " TextAsset\nstring \"notes\"\nstring \"hello\"\nstring \"notes.txt\"\n";
}
}
