// The load awake queue: collects a batch of freshly read objects into eight
// buckets by class and awakens them bucket by bucket (managers, assets, rigid
// bodies, canvases, game objects and components, animators, terrain data, scripts).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

class LoadAwakeQueue
{
public:
    enum
    {
        kBucketCount = 8,
        kScriptComponentBucket = 7
    };

    // Sixteen bytes: an activation queues one per component.
    struct Item
    {
        Object* object;
        InstanceID instanceID;
        int classID : 31;
        // Its awake would change nothing while the quiet counter stands (see AddQuiet).
        bool quiet : 1 = false;
    };

    explicit LoadAwakeQueue(MemLabelId label);
    ~LoadAwakeQueue();
    LoadAwakeQueue(const LoadAwakeQueue&) = delete;
    LoadAwakeQueue& operator=(const LoadAwakeQueue&) = delete;

    // Room for count items in each bucket that gets any: a bucket is reserved
    // at its first item, so buckets that stay empty take no memory.
    void Reserve(size_t count);
    void Add(Object& object);
    // The same for a caller that already knows the object's instance ID and class ID.
    void Add(Object& object, InstanceID instanceID, int classID) { Push(object, instanceID, classID, false); }
    // An object whose awake would change nothing now, nor while counter stands at its value
    // now: the awake passes it over then (without reading it). Only items judged at one value
    // of one counter are quiet; one judged at another is added as usual.
    __attribute__((always_inline)) void AddQuiet(Object& object, InstanceID instanceID, int classID,
                                                 const std::atomic<uint64_t>& counter)
    {
        const uint64_t value = counter.load(std::memory_order_relaxed);
        if (m_QuietCounter == nullptr)
        {
            m_QuietCounter = &counter;
            m_QuietValue = value;
        }
        Push(object, instanceID, classID, m_QuietCounter == &counter && m_QuietValue == value);
    }
    // Under the object-creation lock: class ID bits and instance-ID map entry for every item.
    void RegisterObjectsInIDMap();
    // The same for objects the class factory produced under their instance ID, whose class
    // ID bits are set already: only the items are read, not the objects.
    void RegisterProducedObjectsInIDMap();
    // Every bucket in order, each sorted by instance ID.
    void AwakeAll(AwakeFromLoadMode mode);
    // Every bucket in order of adding, the script components by execution order.
    void AwakeAllInScriptOrder(AwakeFromLoadMode mode);
    void ClearBucket(int index);
    void Clear();
    // Empties every bucket but keeps its storage, for a queue used again; also ends the trust below.
    void ClearKeepingStorage();
    // For a queue of objects that are in memory and registered under their instance IDs when
    // added (the components of an activation): while no object leaves the instance-ID map,
    // an item's address is what its ID would find, and the awake skips the lookup.
    void TrustAddressesWhileNothingIsRemoved();

    static int GetBucketForClassID(int classID)
    {
        // The usual activation item, without a call.
        return classID == kClassTransform ? 4 : GetBucketForOtherClassID(classID);
    }
    const std::vector<Item>& GetBucket(int index) const { return m_Buckets[index]; }
    size_t GetItemCount() const;

private:
    static int GetBucketForOtherClassID(int classID);
    __attribute__((always_inline)) void Push(Object& object, InstanceID instanceID, int classID, bool quiet)
    {
#ifndef NDEBUG
        CheckTrustedAddress(object, instanceID);
#endif
        std::vector<Item>& bucket = m_Buckets[GetBucketForClassID(classID)];
        if (bucket.capacity() < m_ReserveCount) [[unlikely]]
            bucket.reserve(m_ReserveCount);
        bucket.push_back(Item{&object, instanceID, classID, quiet});
    }
    // What the address trust rests on; a queue that breaks it looks every item up.
    void CheckTrustedAddress(Object& object, InstanceID instanceID);
    void AwakeBucket(std::vector<Item>& bucket, AwakeFromLoadMode mode);

    // Whether the item's address stands for the lookup of its ID now.
    bool AddressesStand() const;

    MemLabelId m_Label;
    size_t m_ReserveCount = 0;
    bool m_TrustAddresses = false;
    // The counter the quiet items were judged at, and its value then.
    const std::atomic<uint64_t>* m_QuietCounter = nullptr;
    uint64_t m_QuietValue = 0;
    uint64_t m_RemovalsWhenTrusted = 0;
    std::vector<Item> m_Buckets[kBucketCount];
};

// The execution order of a script component's script, 0 for everything else
// (and for every object while the scripting module's slot is empty).
typedef int (*ScriptExecutionOrderProvider)(Object& scriptComponent);
HookSlot<ScriptExecutionOrderProvider>& ScriptExecutionOrderSlot(); // "scripting"
int GetScriptExecutionOrder(InstanceID instanceID);
// The same for an object already found.
int GetScriptExecutionOrder(Object* object);
