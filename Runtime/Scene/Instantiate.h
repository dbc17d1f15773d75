// Object instantiation: deep copies of an asset, or of a game object with its
// components and descendants, made through the binary transfer, with references
// among the copies redirected to the copies.
#pragma once

#include <utility>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Object.h"

class BlockMemoryCacheWriter;
class GameObject;
class Transform;

// (source instance ID, clone instance ID) pairs sorted by source ID.
typedef std::vector<std::pair<InstanceID, InstanceID>> CloneRemapTable;

// The copy of the source, named with "(Clone)" and awoken.
Object* CloneObject(Object& source);
// As CloneObject, with the clone's root transform placed first.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Not awoken: the caller runs AwakeClonedObjects(table).
Object* InstantiateObjectWithRemap(Object& source, const Vector3f& position, const Quaternionf& rotation, CloneRemapTable& table);
// Copies without naming or awakening.
Object* InstantiateObjects(Object& source, CloneRemapTable& table);
void CollectAndCloneObjects(Object& source, CloneRemapTable& table);
// The game object, its components and its descendants, linked as the originals are.
void CloneGameObjectHierarchy(GameObject& gameObject, Transform* transform, CloneRemapTable& table);
// An empty object of the source's class (a script component gets the source's script).
Object* ProduceClone(Object& source);
// Writes the source's in-memory form into the stream, from its start, and reads it into the target.
void CopyThroughStream(Object& source, Object& target, BlockMemoryCacheWriter& stream);
// Awakens every clone of the table with mode 4, script components last in execution order.
void AwakeClonedObjects(const CloneRemapTable& table);

// The object in memory, else loaded through the persistent manager.
Object* ResolveInstanceID(InstanceID id);
