// The instance-ID map: instance ID -> live object, empty key -1, deleted key -2.
#pragma once

#include "Runtime/Core/Memory/HashMap.h"
#include "Runtime/Objects/Object.h"

// Loading hands out instance IDs in runs: a run-keeping hash keeps their lookups in cache.
typedef DenseHashMap<InstanceID, Object*, DenseHashMapRunHash> InstanceIDMap;

// Null before the object system starts. Main-thread readers use it without the
// lock; other threads hold the object creation lock.
InstanceIDMap* GetInstanceIDMap();
