// Bucketed awakening of loaded objects in class order.
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager.h"

#include <algorithm>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"

static_assert(sizeof(LoadAwakeQueue::Item) == 16, "an item packs its flag with the class ID");

namespace
{
// Items ahead of the current one whose objects are asked into cache.
const size_t kPrefetchDistance = 8;
}

NORVA_DEFINE_HOOK_SLOT(ScriptExecutionOrderSlot, ScriptExecutionOrderProvider, "ScriptExecutionOrder", "scripting")

int GetScriptExecutionOrder(InstanceID instanceID) { return GetScriptExecutionOrder(DereferencePPtr(instanceID)); }

int GetScriptExecutionOrder(Object* object)
{
    if (object == nullptr || !IsDerivedFromClassID(object->QueryClassID(), kClassMonoBehaviour))
        return 0;
    const ScriptExecutionOrderProvider provider = ScriptExecutionOrderSlot().Table();
    return provider != nullptr ? provider(*object) : 0;
}

LoadAwakeQueue::LoadAwakeQueue(MemLabelId label)
    : m_Label(label)
{
}

LoadAwakeQueue::~LoadAwakeQueue() = default;

int LoadAwakeQueue::GetBucketForOtherClassID(int classID)
{
    if (classID == kClassAnimator)
        return 5;
    if (classID == kClassMonoBehaviour)
        return 7;
    if (classID == kClassTerrainData)
        return 6;
    if (classID == kClassRigidbody2D || classID == kClassRigidbody)
        return 2;
    if (classID == kClassGameObject)
        return 4;
    if (classID == kClassCanvas)
        return 3;
    if (IsDerivedFromClassID(classID, kClassComponent))
        return 4;
    if (IsDerivedFromClassID(classID, kClassGameManager))
        return 0;
    return 1;
}

void LoadAwakeQueue::Reserve(size_t count) { m_ReserveCount = count; }

void LoadAwakeQueue::Add(Object& object) { Add(object, object.GetInstanceID(), object.QueryClassID()); }

void LoadAwakeQueue::TrustAddressesWhileNothingIsRemoved()
{
    m_TrustAddresses = true;
    m_RemovalsWhenTrusted = GetInstanceIDMapRemovals();
}

bool LoadAwakeQueue::AddressesStand() const { return m_TrustAddresses && GetInstanceIDMapRemovals() == m_RemovalsWhenTrusted; }

void LoadAwakeQueue::CheckTrustedAddress(Object& object, InstanceID instanceID)
{
    if (m_TrustAddresses && FindObjectByInstanceID(instanceID) != &object)
    {
        AssertString("LoadAwakeQueue: an object added as registered is not found under its instance ID");
        m_TrustAddresses = false;
    }
}

void LoadAwakeQueue::RegisterObjectsInIDMap()
{
    LockObjectCreation();
    // One resize for the whole queue instead of one per doubling on the way.
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->ResizeDelta(GetItemCount());
    for (std::vector<Item>& bucket : m_Buckets)
    {
        const size_t count = bucket.size();
        for (size_t i = 0; i < count; ++i)
        {
            // A large batch does not fit in cache: ask for the objects ahead of the walk.
            if (i + kPrefetchDistance < count)
                __builtin_prefetch(bucket[i + kPrefetchDistance].object, 1);
            AssignClassIDAndRegister(bucket[i].object);
        }
    }
    UnlockObjectCreation();
}

void LoadAwakeQueue::RegisterProducedObjectsInIDMap()
{
    LockObjectCreation();
    if (InstanceIDMap* map = GetInstanceIDMap())
    {
        map->ResizeDelta(GetItemCount());
        for (const std::vector<Item>& bucket : m_Buckets)
        {
            // Never replaces: a present ID keeps its first object.
            for (const Item& item : bucket)
                map->Insert(item.instanceID, item.object);
        }
    }
    UnlockObjectCreation();
}

void LoadAwakeQueue::AwakeBucket(std::vector<Item>& bucket, AwakeFromLoadMode mode)
{
    const size_t count = bucket.size();
    const InstanceIDMap* map = AddressesStand() ? nullptr : GetInstanceIDMap();
    for (size_t i = 0; i < count; ++i)
    {
        // Checked per item: an earlier awake may have moved the counter.
        if (bucket[i].quiet && m_QuietCounter->load(std::memory_order_relaxed) == m_QuietValue)
            continue;
        // Only hints: an object destroyed meanwhile is not read through this address.
        if (i + kPrefetchDistance < count && !bucket[i + kPrefetchDistance].quiet)
        {
            const Item& ahead = bucket[i + kPrefetchDistance];
            // An awake reads past the first lines (a transform's flags and scale).
            __builtin_prefetch(ahead.object);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.object) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.object) + 128);
            if (map != nullptr)
                map->Prefetch(ahead.instanceID);
        }
        // The object may have been destroyed by an earlier awake; it is then loaded again or
        // skipped. Checked per item: any awake may destroy.
        Object* object = AddressesStand() ? bucket[i].object : DereferencePPtr(bucket[i].instanceID);
        if (object == nullptr)
            continue;
        if ((mode & kDidLoadFromDisk) != 0)
            AwakeLoadedObject(*object, mode);
        else
            object->AwakeFromLoad(mode);
    }
}

void LoadAwakeQueue::AwakeAll(AwakeFromLoadMode mode)
{
    for (std::vector<Item>& bucket : m_Buckets)
    {
        const auto byInstanceID = [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; };
        // A whole file queued in path ID order usually arrives sorted already.
        if (!std::is_sorted(bucket.begin(), bucket.end(), byInstanceID))
            std::sort(bucket.begin(), bucket.end(), byInstanceID);
        AwakeBucket(bucket, mode);
    }
}

void LoadAwakeQueue::AwakeAllInScriptOrder(AwakeFromLoadMode mode)
{
    for (int index = 0; index < kBucketCount; ++index)
    {
        std::vector<Item>& bucket = m_Buckets[index];
        if (index == kScriptComponentBucket)
        {
            struct Keyed
            {
                int order;
                Item item;
            };
            std::vector<Keyed> keyed;
            keyed.reserve(bucket.size());
            for (const Item& item : bucket)
                keyed.push_back(
                    Keyed{GetScriptExecutionOrder(AddressesStand() ? item.object : DereferencePPtr(item.instanceID)), item});
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                if (a.order != b.order)
                    return a.order < b.order;
                return a.item.instanceID > b.item.instanceID;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                bucket[i] = keyed[i].item;
        }
        AwakeBucket(bucket, mode);
    }
}

size_t LoadAwakeQueue::GetItemCount() const
{
    size_t count = 0;
    for (const std::vector<Item>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}

void LoadAwakeQueue::ClearBucket(int index) { std::vector<Item>().swap(m_Buckets[index]); }

void LoadAwakeQueue::ClearKeepingStorage()
{
    for (std::vector<Item>& bucket : m_Buckets)
        bucket.clear();
    m_TrustAddresses = false;
    m_QuietCounter = nullptr;
}

void LoadAwakeQueue::Clear()
{
    for (int index = 0; index < kBucketCount; ++index)
        ClearBucket(index);
    m_QuietCounter = nullptr;
}
