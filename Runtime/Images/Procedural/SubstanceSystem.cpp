// The procedural texture system: queues between the main thread and the
// worker, the worker loop, memory budgets and the per-frame integration.
#include "Runtime/Images/Procedural/SubstanceSystem.h"

#include <algorithm>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Images/Procedural/SubstanceArchive.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// The kit callbacks below are static and get no instance pointer, so they reach the queues through
// this one. It is null outside the create and destroy calls, and the callbacks that use it test
// for that.
SubstanceSystem* s_System = nullptr;
// Requests integrated per Update, and worker steps per wake.
constexpr int kRequestsPerStep = 40;

// Both levels are tested because linked data may exist without a kit handle; UpdateMemoryBudget
// dereferences both after this check.
bool IsLinked(const ProceduralMaterial* material)
{
    return material->GetLinkedData() != nullptr && material->GetLinkedData()->handle != nullptr;
}

// Compares pointers only. The caller holds the lock that guards the list.
bool Contains(const std::vector<ProceduralMaterial*>& list, const ProceduralMaterial* material)
{
    return std::find(list.begin(), list.end(), material) != list.end();
}
}

SubstanceSystem* GetSubstanceSystem() { return s_System; }

void CreateSubstanceSystem()
{
    if (s_System == nullptr)
        s_System = new SubstanceSystem();
}

void DestroySubstanceSystem()
{
    // The pointer is cleared only after the destructor has joined the worker, so a computation
    // still running at shutdown can deliver its outputs through s_System.
    delete s_System;
    s_System = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    // The callbacks are registered before the thread starts, so they are in place for the first
    // computation. If the context cannot be made, the worker still runs and the null m_Context
    // tells the destructor to skip the release.
    if (substanceContextInit(&m_Context, this, kProceduralEngineVersion, 0) == 0)
    {
        substanceContextSetCallback(m_Context, kProceduralCallbackMalloc, reinterpret_cast<void*>(&OnMalloc));
        substanceContextSetCallback(m_Context, kProceduralCallbackFree, reinterpret_cast<void*>(&OnFree));
        substanceContextSetCallback(m_Context, kProceduralCallbackInputImage, reinterpret_cast<void*>(&OnInputImage));
        substanceContextSetCallback(m_Context, kProceduralCallbackPassThrough, reinterpret_cast<void*>(&OnPassThrough));
        substanceContextSetCallback(m_Context, kProceduralCallbackRaiseBudget, reinterpret_cast<void*>(&OnRaiseMemoryBudget));
        substanceContextSetCallback(m_Context, kProceduralCallbackOutputReady, reinterpret_cast<void*>(&OnOutputCompleted));
        m_OutputCallback = &OnOutputCompleted;
    }
    else
        m_Context = nullptr;
    m_Thread.SetName("NorvaSubstanceThread");
    m_Thread.Run(&ThreadMain, this);
    m_ProcessorUsage = 1;
    m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The quit flag is set before the wake, so the worker sees it after its wait.
    m_Quit.store(true, std::memory_order_release);
    m_Semaphore.Signal();
    // The worker checks the quit flag only between batches, so this can wait for the rest of up to
    // kRequestsPerStep steps. After the join nothing else works on the lists, which is why they
    // are emptied without locks, and the context goes last.
    m_Thread.WaitForExit(true);
    for (std::list<SubstanceRequest*>* list : {&m_PendingInputs, &m_ComputeQueue, &m_DoneQueue})
    {
        for (SubstanceRequest* request : *list)
            DestroyRequest(request, true);
        list->clear();
    }
    if (m_Context != nullptr)
        substanceContextRelease(m_Context);
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    // Alignment is raised to at least 16: a request for 4 gets 16, one for 64 keeps 64. The option
    // makes a failed allocation come back as null, which is logged and handed on to the kit.
    void* memory = MallocWithLabel(size, std::max<size_t>(alignment, 16), kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                   __FILE__, __LINE__);
    if (memory == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return memory;
}

// Also frees the pixels held by requests, so the label must match the one in OnMalloc. Null is
// accepted because an output may never have received pixels.
void SubstanceSystem::OnFree(void* pointer)
{
    if (pointer != nullptr)
        NORVA_FREE(kMemSubstance, pointer);
}

void* SubstanceSystem::OnPassThrough(void* value) { return value; }

// Null between requests. The lock covers only the read; the material outlives the call because
// RemoveMaterialWork waits until it is no longer the current one.
ProceduralMaterial* SubstanceSystem::GetCurrentMaterial()
{
    Mutex::AutoLock lock(m_CurrentMutex);
    return m_CurrentRequest != nullptr ? m_CurrentRequest->material : nullptr;
}

void SubstanceSystem::OnInputImage(ProceduralHandle*, unsigned, unsigned inputIndex, unsigned,
                                   ProceduralKitTextureInput* description)
{
    // The handle cannot tell which material is meant, since a whole link batch shares it; the
    // current request can.
    ProceduralMaterial* material = s_System != nullptr ? s_System->GetCurrentMaterial() : nullptr;
    if (material != nullptr)
        ApplyTextureInput(*material, inputIndex, description);
}

void SubstanceSystem::OnRaiseMemoryBudget()
{
    ProceduralMaterial* material = s_System != nullptr ? s_System->GetCurrentMaterial() : nullptr;
    // Index 3 is the last entry of the budget table in UpdateMemoryBudget, so there is no further
    // step to take.
    if (material != nullptr && material->GetComputeBudgetIndex() != 3)
        s_System->UpdateMemoryBudget(material, true, true);
}

void SubstanceSystem::OnOutputCompleted(ProceduralHandle* handle, unsigned outputIndex)
{
    SubstanceSystem* system = s_System;
    if (system == nullptr)
        return;
    ProceduralOutputDesc desc = {};
    if (substanceHandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    // The map is cleared before each computation, so an output that belongs to no texture of the
    // current material is dropped here without a message.
    auto found = system->m_OutputTextures.find(desc.uid);
    if (found == system->m_OutputTextures.end())
        return;
    ProceduralTexture* texture = found->second;
    if (texture->GetOutputUID() != desc.uid)
    {
        WarningString(FormatString("Received Substance output %08x with no associated texture", desc.uid));
        return;
    }
    // Held to the end of the function, because SetCurrentOutputs replaces the same map under this
    // lock.
    Mutex::AutoLock lock(system->m_CurrentMutex);
    SubstanceRequest* request = system->m_CurrentRequest;
    if (request == nullptr)
        return;
    SubstanceTextureOutput& output = request->outputs[texture];
    // A second delivery of one output replaces the first.
    OnFree(output.pixels);
    // The entry is reset before the new data is fetched. If the fetch below fails, the entry no
    // longer holds the freed pointer, which DestroyRequest would otherwise free a second time.
    output = SubstanceTextureOutput();
    ProceduralKitTexture record = {};
    if (substanceHandleGetOutputs(handle, 2, outputIndex, 1, &record) != 0)
    {
        ErrorStringObject("Failed to retrieve substance texture data", request->material->GetInstanceID());
        return;
    }
    // From here the request owns the pixels, and DestroyRequest frees them.
    output.pixels = record.pixels;
    output.width = record.width;
    output.height = record.height;
    output.pixelFormat = record.pixelFormat;
    output.channelOrder = record.channelOrder;
    output.mipCount = record.mipCount;
}

int SubstanceSystem::ThreadMain(void* userData)
{
    SubstanceSystem* system = static_cast<SubstanceSystem*>(userData);
    while (!system->m_Quit.load(std::memory_order_acquire))
    {
        system->m_Semaphore.WaitForSignal();
        if (system->m_Quit.load(std::memory_order_acquire))
            break;
        // One wake covers up to 40 requests, and steps with an empty queue return early. With 100
        // requests queued, three wakes take 40, 40 and 20.
        for (int i = 0; i < kRequestsPerStep; ++i)
            system->ProcessOneRequest();
        uint32_t expected = 1;
        // The flag drops back to 0 only after the batch. Update signals only when it moves the
        // flag from 0 to 1, so signals do not pile up while the worker is busy, and leftover work
        // earns a new signal on a later Update.
        while (!system->m_WakePending.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
            expected = 1;
    }
    return 0;
}

// The checks follow the path of the work: link list, compute queue, current request, done queue.
// Each hand-over enters the next place before it leaves the last, so a request that moves on
// during the checks is still met further down. Finished requests that wait for upload count as
// work too.
bool SubstanceSystem::IsIdle()
{
    // Each list under its lock (an unlocked read races with the worker's
    // writes); input changes waiting for a rebuild are not the worker's work.
    {
        Mutex::AutoLock lock(m_ToLinkMutex);
        if (!m_ToLink.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_ComputeMutex);
        if (!m_ComputeQueue.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentMutex);
        if (m_CurrentRequest != nullptr)
            return false;
    }
    Mutex::AutoLock lock(m_DoneMutex);
    return m_DoneQueue.empty();
}

// The texture keys are not dereferenced, so a request can be destroyed after its textures.
void SubstanceSystem::DestroyRequest(SubstanceRequest* request, bool freePixels)
{
    if (freePixels)
        for (auto& [texture, output] : request->outputs)
            OnFree(output.pixels);
    delete request;
}

// The caller holds the lock of the list. The first match is enough: the pending and compute lists
// are searched before a request is added, and for the done queue only presence matters.
SubstanceRequest* SubstanceSystem::FindRequest(std::list<SubstanceRequest*>& list, ProceduralMaterial* material)
{
    for (SubstanceRequest* request : list)
        if (request->material == material)
            return request;
    return nullptr;
}

void SubstanceSystem::ProcessOneRequest()
{
    LinkPendingMaterials();
    SubstanceRequest* request = nullptr;
    {
        Mutex::AutoLock queueLock(m_ComputeMutex);
        if (m_ComputeQueue.empty())
            return;
        // The queue lock is still held here, so a reader that holds both locks finds the request
        // either in the queue or as the current one.
        Mutex::AutoLock currentLock(m_CurrentMutex);
        request = m_ComputeQueue.front();
        m_CurrentRequest = request;
        m_ComputeQueue.pop_front();
    }
    ProceduralMaterial* material = request->material;
    // No lock is held from here through the computation, since the kit callbacks take the
    // current-request lock themselves. Input values reach the material only now, on the worker,
    // just before they are used.
    for (const auto& [name, value] : request->inputs)
        material->ApplyInputValue(name, value);
    m_OutputTextures.clear();
    const bool started = StartComputation(*material, request->outputs);
    // After the computation the handle goes back to the idle cache budget and the input image
    // buffers are released. The flag is cleared so that this happens once per request for it.
    if (material->GetFlags() & kProceduralResetBudget)
    {
        UpdateMemoryBudget(material, false, false);
        FreeTextureInputBuffers(*material);
        material->SetFlags(material->GetFlags() & ~kProceduralResetBudget);
    }
    // The request leaves the worker and enters the done queue in one step, so
    // a reader holding the current-request lock sees it in one place or the other.
    Mutex::AutoLock currentLock(m_CurrentMutex);
    if (started)
    {
        Mutex::AutoLock doneLock(m_DoneMutex);
        m_DoneQueue.push_back(request);
    }
    else
        DestroyRequest(request, true);
    m_CurrentRequest = nullptr;
}

void SubstanceSystem::LinkPendingMaterials()
{
    {
        Mutex::AutoLock lock(m_ToLinkMutex);
        if (m_ToLink.empty())
            return;
    }
    // Held for the whole batch. RemoveMaterialWork takes the same lock, so a material cannot be
    // taken away while its pointer sits in the local copy.
    Mutex::AutoLock linkLock(m_LinkMutex);
    std::vector<ProceduralMaterial*> batch;
    {
        Mutex::AutoLock lock(m_ToLinkMutex);
        // The list is read again because entries may have been removed since the first check. It
        // is copied, not emptied: the materials keep counting as in progress while they link, and
        // others can be added meanwhile.
        batch = m_ToLink;
    }
    if (batch.empty())
        return;
    PackSubstances(batch);
    // Marked before any of the batch leaves the list: once it has, the main
    // thread may take it for done and read its flags.
    ProceduralMaterial* last = batch.back();
    // The batch shares one handle, so one reset after its last material covers it. If that
    // material is not queued below, the flag stays set until its next computation.
    last->SetFlags(last->GetFlags() | kProceduralResetBudget);
    const bool playing = IsWorldPlaying();
    for (ProceduralMaterial* material : batch)
    {
        if (!material->IsBroken())
        {
            const int behavior = material->GetLoadingBehavior();
            // While the world plays, behaviors 0 and 5 are linked but not computed, unless
            // QueueRebuild left this flag. Outside play, every material that linked is computed.
            if (material->GetFlags() & kProceduralRebuildAfterLink)
            {
                material->SetFlags(material->GetFlags() & ~kProceduralRebuildAfterLink);
                QueueRebuild(material);
            }
            else if (!playing || (behavior != 0 && behavior != 5))
                QueueRebuild(material);
        }
        Mutex::AutoLock lock(m_ToLinkMutex);
        // Removed only after its rebuild is queued, so IsGenerationComplete never finds the
        // material in neither list. The link-list lock must not be held during QueueRebuild, which
        // may take it through QueueLink.
        m_ToLink.erase(std::remove(m_ToLink.begin(), m_ToLink.end(), material), m_ToLink.end());
    }
}

// Records a value without starting a computation; QueueRebuild does that. Values merge by name:
// setting one input to 1 and then to 2 before the rebuild leaves a single request holding 2.
// Broken materials ignore the change, and unlinked ones store it directly.
void SubstanceSystem::QueueInputChange(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    if (material->IsBroken())
        return;
    if (!IsLinked(material))
    {
        material->ApplyInputValue(name, value);
        return;
    }
    {
        // This lock is released before the pending lock is taken. QueueRebuild nests them as
        // pending, then compute, and nesting them the other way here could deadlock.
        Mutex::AutoLock queueLock(m_ComputeMutex);
        if (SubstanceRequest* request = FindRequest(m_ComputeQueue, material))
        {
            request->inputs[name] = value;
            return;
        }
    }
    Mutex::AutoLock pendingLock(m_PendingMutex);
    if (SubstanceRequest* request = FindRequest(m_PendingInputs, material))
    {
        request->inputs[name] = value;
        return;
    }
    bool toLink = false;
    {
        Mutex::AutoLock lock(m_ToLinkMutex);
        // Only linked materials get this far, so this catches one that already has its handle
        // while LinkPendingMaterials still keeps it in the list.
        toLink = Contains(m_ToLink, material);
    }
    if (toLink)
    {
        material->ApplyInputValue(name, value);
        return;
    }
    SubstanceRequest* request = new SubstanceRequest();
    request->material = material;
    request->inputs[name] = value;
    m_PendingInputs.push_back(request);
}

void SubstanceSystem::QueueRebuild(ProceduralMaterial* material)
{
    if (material->IsBroken())
        return;
    if (!IsLinked(material))
    {
        const int behavior = material->GetLoadingBehavior();
        // Linking alone would not compute these behaviors during play, so the flag records that a
        // rebuild was asked for. It is set before QueueLink so that the worker sees it however
        // soon it links.
        if (IsWorldPlaying() && (behavior == 0 || behavior == 5))
            material->SetFlags(material->GetFlags() | kProceduralRebuildAfterLink);
        QueueLink(material);
        return;
    }
    Mutex::AutoLock pendingLock(m_PendingMutex);
    Mutex::AutoLock queueLock(m_ComputeMutex);
    // A queued request already covers this rebuild. One that is being computed has left the queue,
    // so a rebuild asked for meanwhile gets its own computation.
    if (FindRequest(m_ComputeQueue, material) != nullptr)
        return;
    SubstanceRequest* request = FindRequest(m_PendingInputs, material);
    // The pending request moves over with its collected inputs. Both locks are held, so
    // QueueInputChange cannot add to it halfway.
    if (request != nullptr)
        m_PendingInputs.remove(request);
    else
    {
        request = new SubstanceRequest();
        request->material = material;
    }
    m_ComputeQueue.push_back(request);
}

void SubstanceSystem::QueueLink(ProceduralMaterial* material)
{
    if (material->IsBroken() || IsLinked(material))
        return;
    Mutex::AutoLock pendingLock(m_PendingMutex);
    // A request left from when the material was linked is folded into the material, so its values
    // are there when it is computed after the link.
    if (SubstanceRequest* request = FindRequest(m_PendingInputs, material))
    {
        m_PendingInputs.remove(request);
        for (const auto& [name, value] : request->inputs)
            material->ApplyInputValue(name, value);
        DestroyRequest(request, true);
    }
    Mutex::AutoLock lock(m_ToLinkMutex);
    if (!Contains(m_ToLink, material))
        m_ToLink.push_back(material);
}

void SubstanceSystem::QueueRebuildWithBudgetReset(ProceduralMaterial* material)
{
    // Set before queueing, because the worker may take the request at once and reads the flag
    // after computing.
    material->SetFlags(material->GetFlags() | kProceduralResetBudget);
    QueueRebuild(material);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial* material)
{
    if ((material->GetFlags() & kProceduralAnimated) == 0)
        return;
    Mutex::AutoLock lock(m_AnimatedMutex);
    // A duplicate entry would update the animation twice per frame.
    if (!Contains(m_Animated, material))
        m_Animated.push_back(material);
}

// Drops only requests that have not started, along with the input values they carry. The link
// list, pending inputs, current request and finished results stay.
void SubstanceSystem::ClearComputeQueue()
{
    Mutex::AutoLock lock(m_ComputeMutex);
    for (SubstanceRequest* request : m_ComputeQueue)
        DestroyRequest(request, true);
    m_ComputeQueue.clear();
}

void SubstanceSystem::SetProcessorUsage(int usage)
{
    // The worker's priority changes at once; the processor choice takes effect at the next
    // UpdateMemoryBudget.
    m_ProcessorUsage = usage;
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

void SubstanceSystem::Update(int forceFlush)
{
    uint32_t expected = 0;
    if (!IsIdle() && m_WakePending.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
        m_Semaphore.Signal();
    // Input changes that no rebuild took yet stay pending: the next rebuild
    // of their material computes them.
    const TimeManager* timeManager = GetTimeManagerPtr();
    // The wait loops call Update(0) themselves, and m_Waiting keeps them from advancing animations
    // while they wait for work to drain.
    if (m_Waiting.load() == 0 && forceFlush == 0 && timeManager != nullptr)
    {
        std::vector<ProceduralMaterial*> animated;
        {
            Mutex::AutoLock lock(m_AnimatedMutex);
            // Copied so that RegisterAnimated and RemoveMaterialWork are not held up while
            // animations update.
            animated = m_Animated;
        }
        const float time = timeManager->GetCurTime();
        for (ProceduralMaterial* material : animated)
            UpdateAnimation(*material, time);
    }
    // At most 40 results are uploaded per call, so 100 finished requests need three. The lock is
    // held only to take one off the queue, which lets the worker add more during an upload.
    for (int i = 0; i < kRequestsPerStep; ++i)
    {
        SubstanceRequest* request = nullptr;
        {
            Mutex::AutoLock lock(m_DoneMutex);
            if (m_DoneQueue.empty())
                break;
            request = m_DoneQueue.front();
            m_DoneQueue.pop_front();
        }
        for (auto& [texture, output] : request->outputs)
            if (output.pixels != nullptr)
                texture->UploadSubstanceOutput(output);
        // Frees the pixels the outputs still point to, so a texture must not keep that pointer
        // after its upload.
        DestroyRequest(request, true);
    }
    if (forceFlush == 1)
        ClearComputeQueue();
}

bool SubstanceSystem::IsGenerationComplete()
{
    // Only materials of the present load generation hold up completion; work left from other
    // generations is ignored. Pending input changes do not count, as no computation has been asked
    // for them.
    const uint32_t generation = GetLoadGeneration();
    auto current = [generation](const ProceduralMaterial* material) {
        return material != nullptr && material->GetLoadGeneration() == generation;
    };
    // One consistent view: every list and the current request under their
    // locks at once, in the order the other paths take them, so a request
    // moving from one to the next is never missed.
    Mutex::AutoLock toLinkLock(m_ToLinkMutex);
    Mutex::AutoLock queueLock(m_ComputeMutex);
    Mutex::AutoLock currentLock(m_CurrentMutex);
    Mutex::AutoLock doneLock(m_DoneMutex);
    for (ProceduralMaterial* material : m_ToLink)
        if (current(material))
            return false;
    for (const std::list<SubstanceRequest*>* list : {&m_ComputeQueue, &m_DoneQueue})
        for (const SubstanceRequest* request : *list)
            if (current(request->material))
                return false;
    return !(m_CurrentRequest != nullptr && current(m_CurrentRequest->material));
}

void SubstanceSystem::WaitForGeneration(LoadProgress* progress)
{
    m_Waiting = 1;
    size_t n = 0;
    {
        Mutex::AutoLock lock(m_ToLinkMutex);
        n = m_ToLink.size();
    }
    if (progress != nullptr)
        progress->total += float(n);
    while (!IsGenerationComplete())
    {
        // Finished requests count as incomplete until Update takes them. A caller on another
        // thread therefore depends on the main thread to keep calling Update.
        if (CurrentThreadIsMainThread())
            Update(0);
        size_t size = 0;
        {
            Mutex::AutoLock lock(m_ToLinkMutex);
            size = m_ToLink.size();
        }
        if (progress != nullptr)
        {
            // Counts the links finished since the last poll; growth counts as zero. Going from 10
            // to 7 adds 3, and going from 7 to 9 adds nothing. The sum is capped at the total.
            const float linked = n > size ? float(n - size) : 0.0f;
            progress->done = std::min(progress->done + linked, progress->total);
            // A total of 0 reports 1 instead of dividing by zero. With 3 of 10 done and a weight
            // of 0.5, the stored value is 0.15.
            if (progress->destination != nullptr)
                progress->destination->store(progress->total == 0 ? 1.0f : progress->done * progress->weight / progress->total);
        }
        n = size;
        SleepSeconds(0.001);
    }
    m_Waiting = 0;
}

// Stays true until Update has taken the finished result. The locks are taken in the same order as
// in IsGenerationComplete, and pending input changes are not counted.
bool SubstanceSystem::IsProcessing(ProceduralMaterial* material)
{
    Mutex::AutoLock toLinkLock(m_ToLinkMutex);
    Mutex::AutoLock queueLock(m_ComputeMutex);
    Mutex::AutoLock currentLock(m_CurrentMutex);
    Mutex::AutoLock doneLock(m_DoneMutex);
    return Contains(m_ToLink, material) || FindRequest(m_ComputeQueue, material) != nullptr ||
           FindRequest(m_DoneQueue, material) != nullptr ||
           (m_CurrentRequest != nullptr && m_CurrentRequest->material == material);
}

size_t SubstanceSystem::GetFinishedRequestCount()
{
    Mutex::AutoLock lock(m_DoneMutex);
    return m_DoneQueue.size();
}

void SubstanceSystem::WaitForMaterial(ProceduralMaterial* material)
{
    m_Waiting = 1;
    // Ends at once when no work is queued. Off the main thread it needs the main thread to call
    // Update, as finished results count as processing.
    while (IsProcessing(material))
    {
        if (CurrentThreadIsMainThread())
            Update(0);
        SleepSeconds(0.001);
    }
    m_Waiting = 0;
}

// Follows the path of the work from its sources down, so that nothing can refill a place already
// emptied. It must not run on the worker during this material's own computation, because the wait
// below would never end.
void SubstanceSystem::RemoveMaterialWork(ProceduralMaterial* material)
{
    {
        Mutex::AutoLock animatedLock(m_AnimatedMutex);
        // Waits for a running link batch, which works on its own copy of the list and would still
        // use the material.
        Mutex::AutoLock linkLock(m_LinkMutex);
        Mutex::AutoLock toLinkLock(m_ToLinkMutex);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
        m_ToLink.erase(std::remove(m_ToLink.begin(), m_ToLink.end(), material), m_ToLink.end());
    }
    {
        Mutex::AutoLock pendingLock(m_PendingMutex);
        Mutex::AutoLock queueLock(m_ComputeMutex);
        for (std::list<SubstanceRequest*>* list : {&m_PendingInputs, &m_ComputeQueue})
            list->remove_if([&](SubstanceRequest* request) {
                if (request->material != material)
                    return false;
                DestroyRequest(request, true);
                return true;
            });
    }
    // The worker may be computing a material that shares this one's handle.
    const LinkedSubstanceData* linked = material->GetLinkedData();
    for (;;)
    {
        {
            // Taken anew for each poll and released during the sleep, since the worker needs it to
            // finish its request. Without linked data, only this material itself is waited for.
            Mutex::AutoLock lock(m_CurrentMutex);
            ProceduralMaterial* busy = m_CurrentRequest != nullptr ? m_CurrentRequest->material : nullptr;
            if (busy == nullptr || (busy != material && (linked == nullptr || busy->GetLinkedData() != linked)))
                break;
        }
        SleepSeconds(0.001);
    }
    {
        Mutex::AutoLock lock(m_DoneMutex);
        // This comes after the wait because the request just computed lands in this queue.
        m_DoneQueue.remove_if([&](SubstanceRequest* request) {
            if (request->material != material)
                return false;
            DestroyRequest(request, true);
            return true;
        });
    }
    Mutex::AutoLock budgetLock(m_BudgetMutex);
    // ApplyComputeBudget would otherwise use the removed material when the next one is computed.
    if (m_BudgetMaterial == material)
        m_BudgetMaterial = nullptr;
}

void SubstanceSystem::NotifyMaterialDestroyed(ProceduralMaterial* material)
{
    // Each texture of a material can report the same material as well, so the flag limits the
    // removal to one run.
    if (material->GetFlags() & kProceduralDestroyNoticeRan)
        return;
    RemoveMaterialWork(material);
    material->SetFlags(material->GetFlags() | kProceduralDestroyNoticeRan);
}

void SubstanceSystem::NotifyTextureDestroyed(ProceduralTexture* texture)
{
    // The whole material's work goes, because its requests hold texture pointers as output keys. A
    // texture without a resolved material has nothing to remove.
    if (ProceduralMaterial* material = texture->GetResolvedMaterial())
        NotifyMaterialDestroyed(material);
}

void SubstanceSystem::NotifyArchiveDestroyed(SubstanceArchive* archive)
{
    std::vector<ProceduralMaterial*> materials;
    FindProceduralMaterialsOfArchive(archive, materials);
    // The destroy flag is left alone, so a material that outlives its archive still gets its own
    // removal later.
    for (ProceduralMaterial* material : materials)
        RemoveMaterialWork(material);
}

void SubstanceSystem::UpdateMemoryBudget(ProceduralMaterial* material, bool compute, bool raise)
{
    if (!IsLinked(material))
        return;
    ProceduralResources resources = {};
    const int half = std::max(1, GetProcessorCount() / 2);
    const int usage = m_ProcessorUsage;
    // With 8 processors half is 4: usage 2 gives entries 0 to 3 the value 9 and the rest 1, usage
    // 1 gives 9 to entry 0 only, and other usages give 9 throughout. The minimum of 1 for half
    // covers a single processor.
    for (int i = 0; i < 32; ++i)
        resources.processors[i] = ((usage == 1 && i > 0) || (usage == 2 && i >= half)) ? 1 : 9;
    // Raised before the table is read, so the switch below uses the new index.
    if (raise)
        material->RaiseComputeBudgetIndex();
    static const uint64_t kBudgets[4] = {67108864ull, 134217728ull, 268435456ull, 0};
    // An index outside 0 to 3 yields 1. The compute branch replaces that with the smallest table
    // size, 64 MiB, while the idle branch passes it on.
    auto budget = [](int index) -> uint64_t { return index >= 0 && index <= 3 ? kBudgets[index] : 1; };
    if (compute)
    {
        resources.memoryBudget = budget(material->GetComputeBudgetIndex());
        if (resources.memoryBudget == 1)
            resources.memoryBudget = 67108864ull;
    }
    else
        resources.memoryBudget = budget(material->GetIdleCacheSize());
    ProceduralHandle* handle = material->GetLinkedData()->handle;
    if (substanceHandleSwitchResources(handle, 0, &resources, 0, 0) != 0)
        ErrorStringObject("Failed to set substance memory budget", material->GetInstanceID());
    // A raise comes from a kit callback in the middle of a computation, so it only switches the
    // resources and does not start the handle again.
    if (!raise && substanceHandleStart(handle, 0) != 0)
        ErrorStringObject("Failed to update substance memory budget", material->GetInstanceID());
}

void SubstanceSystem::ApplyComputeBudget()
{
    ProceduralMaterial* current = GetCurrentMaterial();
    if (current == nullptr)
        return;
    Mutex::AutoLock lock(m_BudgetMutex);
    // The previous material drops to its idle budget only if its linked data differs. Materials of
    // one batch share a handle, and lowering it would be undone at once. The lock keeps
    // RemoveMaterialWork from finishing while the old pointer is in use.
    if (m_BudgetMaterial != nullptr && m_BudgetMaterial->GetLinkedData() != current->GetLinkedData())
        UpdateMemoryBudget(m_BudgetMaterial, false, false);
    m_BudgetMaterial = current;
    UpdateMemoryBudget(current, true, false);
}

void SubstanceSystem::SetCurrentOutputs(const std::map<ProceduralTexture*, SubstanceTextureOutput>& outputs)
{
    Mutex::AutoLock lock(m_CurrentMutex);
    // Replaces the whole map without freeing pixels, so it belongs before the kit delivers
    // outputs. With no current request the call does nothing.
    if (m_CurrentRequest != nullptr)
        m_CurrentRequest->outputs = outputs;
}
