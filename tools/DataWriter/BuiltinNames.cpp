// The builtin resource file's object table, and each named object's m_Name read
// from its bytes over its class's type tree; no object of the file is loaded.
// References name the objects under the path the engine gives the file.
#include "tools/DataWriter/BuiltinNames.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tools/DataWriter/FieldValues.h"

namespace
{
// Looks up builtin objects by name and class, and gives the instance ID that a reference to them
// needs. Find calls Read, which goes through the object table once and keeps name, class and local
// identifier of each named object; later searches use that list. Two paths are in play: the file
// is opened at m_RealPath, but instance IDs are asked for under this constant.
const char* const kBuiltinResourcePath = "Library/norva default resources";
}

BuiltinNames::BuiltinNames(std::string realPath)
    : m_RealPath(std::move(realPath))
{
}

std::string BuiltinNames::PathBesideDataFolder(const std::string& dataFolder)
{
    std::string folder = dataFolder;
    // Trailing slashes go first, so that the parent is that of the folder itself; a lone "/" is
    // kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return AppendPathName(GetParentPath(folder), "Data/norva default resources");
}

bool BuiltinNames::Read(std::string& why)
{
    // Set only after a full read, so a failed attempt is repeated on the next call. The list is
    // still empty then, and no entry comes in twice.
    if (m_Read)
        return true;
    std::string bytes;
    SerializedFile file;
    if (!IsFileCreated(m_RealPath) || !ReadWholeFileToString(bytes, m_RealPath) ||
        !file.InitializeRead(m_RealPath, ResourceImageSet(), kSerializedFileBlockSize, 4, 0, 0))
    {
        why =
            FormatString("there is no readable builtin resource file at '%s' (the player reads it there, beside the data folder)",
                         m_RealPath.c_str());
        return false;
    }
    std::map<int, TypeTree> trees;
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        const RTTI* rtti = GetClassRTTI(entry.classID);
        // Passes over entries that are destroyed, of a class that cannot be created, without a
        // name, or reaching past the end of the file. The last test protects the copy of the bytes
        // below.
        if (entry.isDestroyed != 0 || rtti == nullptr || rtti->factory == nullptr ||
            !IsDerivedFromClassID(entry.classID, kClassNamedObject) || size_t(entry.byteStart) + entry.byteSize > bytes.size())
            continue;
        auto tree = trees.find(entry.classID);
        if (tree == trees.end())
        {
            // A type tree is built from a live object, so a temporary one is made, once per class,
            // and destroyed right after.
            Object* sample = ProduceObject(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
            sample->Reset();
            tree = trees.emplace(entry.classID, TypeTree()).first;
            BuildTypeTreeForObject(*sample, tree->second, 0);
            DestroyObject(sample);
        }
        const std::vector<uint8_t> data(bytes.begin() + entry.byteStart, bytes.begin() + entry.byteStart + entry.byteSize);
        ObjectFieldValues values;
        std::string problem;
        // An object whose fields cannot be read is left out of the list; it does not fail the
        // whole read.
        FieldValue* name = values.Read(tree->second, data, problem) ? values.FindField("m_Name") : nullptr;
        std::string text;
        if (name != nullptr && ObjectFieldValues::GetText(*name, text))
            m_Entries.push_back(Entry{text, entry.classID, entry.localIdentifierInFile});
    }
    m_Read = true;
    return true;
}

bool BuiltinNames::Find(const std::string& name, int classID, int& instanceID, std::string& why)
{
    if (!Read(why))
        return false;
    // Entries are in table order, so the first match wins when several objects share a name and a
    // fitting class.
    for (const Entry& entry : m_Entries)
    {
        if (entry.name == name && IsDerivedFromClassID(entry.classID, classID))
        {
            instanceID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcePath, entry.localIdentifier);
            return true;
        }
    }
    why = FormatString("the builtin resource file has no %s called '%s'", ClassIDToString(classID).c_str(), name.c_str());
    return false;
}
