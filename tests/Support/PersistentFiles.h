// Test and benchmark support: undo what loading data files did, so the next load
// starts from nothing.
#pragma once

#include <vector>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"

// Deletes every object that came from a file (positive instance IDs) in one
// batch, as the asset unload does, and starts a fresh persistent manager.
inline void UnloadFileObjects()
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(0, &objects, false);
    std::vector<Object*> fromFiles;
    fromFiles.reserve(objects.size());
    for (Object* object : objects)
    {
        if (object->GetInstanceID() > 0)
            fromFiles.push_back(object);
    }
    DeleteObjectsUnderLock(fromFiles);
    CleanupPersistentManager();
    InitPersistentManager();
}
