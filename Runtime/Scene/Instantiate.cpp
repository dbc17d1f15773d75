// Instantiation through the binary transfer and reference remapping.
#include "Runtime/Scene/Instantiate.h"

#include <unordered_set>
#include <vector>

#include <algorithm>
#include <cstdint>
#include <string>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/BlockMemoryCacheWriter.h"
#include "Runtime/Serialization/MemoryCacherReadBlocks.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"

namespace
{
// Copies an object in three phases that share one table of source and clone IDs.
// CollectAndCloneObjects first makes empty clones and links their hierarchy, then
// InstantiateObjects streams each source's state into its clone and redirects the references, and
// AwakeClonedObjects finally wakes the clones. Every clone has to exist before the first remap,
// since a reference may point to an object that comes later in the table. The table stays sorted
// by source ID because it is searched by that key. Naming and placing come before the awakening,
// so awake code meets the final name and position.
void InsertPair(CloneRemapTable& table, InstanceID source, InstanceID clone)
{
    // INT32_MIN is the lowest clone ID, so the search lands on the first pair with this source.
    // With a pair (7, 90) in the table, looking for (7, INT32_MIN) finds it, and the earlier clone
    // is kept.
    CloneRemapTable::iterator it = std::lower_bound(table.begin(), table.end(), std::make_pair(source, INT32_MIN));
    if (it != table.end() && it->first == source)
        return;
    table.insert(it, std::make_pair(source, clone));
}

Component* AsComponent(Object* object) { return static_cast<Component*>(CheckedObjectCast(object, kClassComponent)); }

// The source's name followed by "(Clone)"; a component renames its game object.
void AppendCloneSuffix(Object& clone)
{
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}

// A component leads to its game object's transform. Any other object that is not a game object,
// such as an asset, gives null and is not placed.
Transform* TransformToPlace(Object& clone)
{
    GameObject* gameObject = nullptr;
    if (Component* component = AsComponent(&clone))
        gameObject = component->GetGameObjectPtr();
    else if (IsDerivedFromClassID(clone.GetClassID(), kClassGameObject))
        gameObject = static_cast<GameObject*>(&clone);
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}
}

Object* ResolveInstanceID(InstanceID id) { return DereferencePPtr(id); }

Object* ProduceClone(Object& source)
{
    Object* clone = ProduceObject(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    // The script is set while the clone is still empty, so it is in place when CopyThroughStream
    // reads the fields.
    if (clone != nullptr && IsDerivedFromClassID(source.GetClassID(), kClassMonoBehaviour))
    {
        ScriptComponentServices& components = GetScriptComponentServices();
        if (components.copyScriptFrom != nullptr)
            components.copyScriptFrom(static_cast<Component*>(clone), static_cast<Component*>(&source));
    }
    return clone;
}

// Clones the game object and its components; answers the clone's transform.
Transform* CloneGameObjectAndComponents(GameObject& gameObject, CloneRemapTable& table)
{
    GameObject* clone = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    InsertPair(table, gameObject.GetInstanceID(), clone->GetInstanceID());

    // Components go straight into the container, without the checks of AddComponent. The pair and
    // the component's back link are set together so that each side names the other.
    GameObject::Container& components = clone->EditComponentContainer();
    components.reserve(gameObject.GetComponentCount());
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        Component* componentClone = static_cast<Component*>(ProduceClone(*component));
        // A component that cannot be produced is missing from both the clone and the table.
        if (componentClone == nullptr)
            continue;
        GameObject::ComponentPair pair;
        pair.classID = gameObject.GetComponentClassIDAtIndex(i);
        pair.component.SetObject(componentClone);
        components.push_back(pair);
        componentClone->SetGameObjectInternal(clone);
        InsertPair(table, component->GetInstanceID(), componentClone->GetInstanceID());
    }
    return static_cast<Transform*>(clone->QueryTransform());
}

// The game object and its descendants, depth first in child order, each once, without
// recursion; the clones are linked as the originals are.
void CloneGameObjectHierarchy(GameObject& root, Transform* rootTransform, CloneRemapTable& table)
{
    // One game object still to be cloned, with the clone its own clone will hang under. That is
    // null for the root, so the root's clone has no parent even if the original has one.
    struct Pending
    {
        GameObject* gameObject;
        Transform* transform;
        Transform* parentClone;
    };
    std::vector<Pending> pending(1, Pending{&root, rootTransform, nullptr});
    std::unordered_set<GameObject*> cloned;
    while (!pending.empty())
    {
        // Copied out, because pop_back ends the life of the entry that back() refers to.
        const Pending next = pending.back();
        pending.pop_back();
        // The insert fails for a game object already cloned, which also ends the walk should child
        // links lead back to it.
        if (!cloned.insert(next.gameObject).second)
            continue;
        Transform* transformClone = CloneGameObjectAndComponents(*next.gameObject, table);
        // With no transform clone there is nothing to attach children to, so this branch goes no
        // deeper.
        if (transformClone == nullptr)
            continue;
        if (next.parentClone != nullptr)
        {
            // Both directions are linked by hand, because Transform::Transfer leaves the hierarchy
            // out of in-memory copies.
            transformClone->SetParentRaw(next.parentClone);
            next.parentClone->AppendChildRaw(transformClone);
        }
        if (next.transform == nullptr)
            continue;
        // Children are pushed last to first so that they pop in order. For A, B, C the stack gets
        // C, B, A; A and its descendants are cloned before B, and AppendChildRaw keeps the sibling
        // order.
        for (int i = next.transform->GetChildrenCount(); i-- > 0;)
        {
            Transform* child = next.transform->GetChild(i);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                pending.push_back(Pending{childObject, child, transformClone});
        }
    }
}

// A component stands for its whole game object, so the full hierarchy is cloned. A component
// without a game object is cloned alone like an asset.
void CollectAndCloneObjects(Object& source, CloneRemapTable& table)
{
    table.reserve(64);
    GameObject* gameObject = nullptr;
    if (IsDerivedFromClassID(source.GetClassID(), kClassGameObject))
        gameObject = static_cast<GameObject*>(&source);
    else if (Component* component = AsComponent(&source))
        gameObject = component->GetGameObjectPtr();

    if (gameObject != nullptr)
    {
        CloneGameObjectHierarchy(*gameObject, static_cast<Transform*>(gameObject->QueryTransform()), table);
    }
    else if (Object* clone = ProduceClone(source))
    {
        InsertPair(table, source.GetInstanceID(), clone->GetInstanceID());
    }
    std::sort(table.begin(), table.end());
}

void CopyThroughStream(Object& source, Object& target, BlockMemoryCacheWriter& stream)
{
    BinaryWriteTransfer write(kCopyObjectStateInMemory);
    write.GetCachedWriter().Attach(&stream);
    source.TransferWrite(write);
    // The writer finishes before the blocks and length are taken, so the reader gets the complete
    // state.
    write.GetCachedWriter().Finish();

    MemoryCacherReadBlocks blocks(stream.GetBlocks(), stream.GetSourceLength(), BlockMemoryCacheWriter::kBlockSize);
    BinaryReadTransfer read(kCopyObjectStateInMemory);
    read.GetCachedReader().Attach(&blocks, 0, stream.GetSourceLength());
    target.TransferRead(read);
    read.GetCachedReader().Detach();
}

Object* InstantiateObjects(Object& source, CloneRemapTable& table)
{
    CollectAndCloneObjects(source, table);

    BlockMemoryCacheWriter stream(kMemTempAlloc);
    RemapFunctorTempRemapTable remapper(table);
    for (const std::pair<InstanceID, InstanceID>& pair : table)
    {
        Object* original = ResolveInstanceID(pair.first);
        Object* clone = ResolveInstanceID(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;

        CopyThroughStream(*original, *clone, stream);
        // After the copy the clone still holds the source's references. Remapping has to follow
        // the copy, which would otherwise write the old references back.
        PPtrRemapTransfer remap(kCopyObjectStateInMemory, true);
        remap.SetGenerateIDFunctor(&remapper);
        clone->TransferRemapPPtrs(remap);
    }

    // The found pair's source is compared as well, so a neighbouring pair is not mistaken for a
    // match. Null means the source itself got no clone.
    CloneRemapTable::const_iterator found = RemapFunctorTempRemapTable::Find(table, source.GetInstanceID());
    if (found == table.end() || found->first != source.GetInstanceID())
        return nullptr;
    return ResolveInstanceID(found->second);
}

void AwakeClonedObjects(const CloneRemapTable& table)
{
    LoadAwakeQueue queue(kMemTempAlloc);
    // The clones are all queued before the first is awoken, and one that no longer resolves is
    // skipped.
    queue.Reserve(table.size());
    for (const std::pair<InstanceID, InstanceID>& pair : table)
    {
        Object* clone = ResolveInstanceID(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AwakeAllInScriptOrder(kInstantiateOrStateChangeAwake);
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table;
    Object* clone = InstantiateObjects(source, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    // Runs even when the source's own clone is null, since the table may hold other clones that
    // still need awakening.
    AwakeClonedObjects(table);
    return clone;
}

Object* InstantiateObjectWithRemap(Object& source, const Vector3f& position, const Quaternionf& rotation, CloneRemapTable& table)
{
    Object* clone = InstantiateObjects(source, table);
    if (clone == nullptr)
        return nullptr;
    Transform* transform = TransformToPlace(*clone);
    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        // A rect transform gets an awake here, before its position is set, and another one later
        // with the rest of the table.
        if (transform->GetClassID() == kClassRectTransform)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        // The caller's rotation need not have unit length: (0, 0, 0, 2) is stored as (0, 0, 0, 1).
        transform->SetRotation(Normalize(rotation));
    }
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table;
    Object* clone = InstantiateObjectWithRemap(source, position, rotation, table);
    AwakeClonedObjects(table);
    return clone;
}
