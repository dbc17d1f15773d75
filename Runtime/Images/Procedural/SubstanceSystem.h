// SubstanceSystem: the one service that generates procedural textures. The
// main thread queues links, input changes and rebuilds; the worker thread
// "NorvaSubstanceThread" links materials, runs the procedural-texture kit and
// collects the pixels; Update uploads them on the main thread once per frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Serialization/PersistentManager.h"

struct ProceduralContext;
struct ProceduralHandle;
class SubstanceArchive;

// One unit of work: the input changes to apply, then the outputs computed.
struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputs;
    std::map<ProceduralTexture*, SubstanceTextureOutput> outputs;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread, once per frame: wakes the worker, advances animated
    // materials, uploads up to 40 finished requests; forceFlush 1 then drops
    // the requests still waiting to be computed.
    void Update(int forceFlush);
    bool IsGenerationComplete();
    void WaitForGeneration(LoadProgress* progress);
    bool IsProcessing(ProceduralMaterial* material);
    // Requests computed and waiting for Update to upload them.
    size_t GetFinishedRequestCount();
    void WaitForMaterial(ProceduralMaterial* material);

    void QueueInputChange(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    void QueueRebuild(ProceduralMaterial* material);
    void QueueLink(ProceduralMaterial* material);
    void QueueRebuildWithBudgetReset(ProceduralMaterial* material);
    void RegisterAnimated(ProceduralMaterial* material);
    void ClearComputeQueue();
    void SetProcessorUsage(int usage);
    int GetProcessorUsage() const { return m_ProcessorUsage; }

    void NotifyMaterialDestroyed(ProceduralMaterial* material);
    void NotifyTextureDestroyed(ProceduralTexture* texture);
    void NotifyArchiveDestroyed(SubstanceArchive* archive);

    void UpdateMemoryBudget(ProceduralMaterial* material, bool compute, bool raise);
    // Worker: the current material takes the compute budget from the one that held it.
    void ApplyComputeBudget();
    void SetCurrentOutputs(const std::map<ProceduralTexture*, SubstanceTextureOutput>& outputs);

    ProceduralContext* GetContext() const { return m_Context; }
    uint32_t GetLoadGeneration() const { return m_LoadGeneration.load(std::memory_order_acquire); }
    // The loader, before it integrates a batch of loaded objects.
    void BeginLoadGeneration() { m_LoadGeneration.fetch_add(1, std::memory_order_acq_rel); }
    // Worker: the output UIDs of the computation being set up.
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextures() { return m_OutputTextures; }
    Mutex& GetLinkMutex() { return m_LinkMutex; }
    ProceduralMaterial* GetCurrentMaterial();

    // The kit's callbacks.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);

private:
    static int ThreadMain(void* system);
    static void OnInputImage(ProceduralHandle* handle, unsigned, unsigned inputIndex, unsigned,
                             struct ProceduralKitTextureInput* description);
    static void* OnPassThrough(void* value);
    static void OnRaiseMemoryBudget();
    static void OnOutputCompleted(ProceduralHandle* handle, unsigned outputIndex);

    bool IsIdle();
    void ProcessOneRequest();
    void LinkPendingMaterials();
    void DestroyRequest(SubstanceRequest* request, bool freePixels);
    static SubstanceRequest* FindRequest(std::list<SubstanceRequest*>& list, ProceduralMaterial* material);
    void RemoveMaterialWork(ProceduralMaterial* material);

    ProceduralContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextures;
    std::atomic<uint32_t> m_LoadGeneration{0};
    std::list<SubstanceRequest*> m_PendingInputs;
    std::list<SubstanceRequest*> m_ComputeQueue;
    std::list<SubstanceRequest*> m_DoneQueue;
    std::vector<ProceduralMaterial*> m_ToLink;
    Thread m_Thread;
    std::atomic<bool> m_Quit{false};
    SubstanceRequest* m_CurrentRequest = nullptr;
    void (*m_OutputCallback)(ProceduralHandle*, unsigned) = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr;
    std::vector<ProceduralMaterial*> m_Animated;
    std::atomic<int> m_ProcessorUsage{1};
    Mutex m_LinkMutex;
    Mutex m_PendingMutex;
    Mutex m_ComputeMutex;
    Mutex m_DoneMutex;
    Mutex m_ToLinkMutex;
    Mutex m_CurrentMutex;
    Mutex m_BudgetMutex;
    Mutex m_AnimatedMutex;
    std::atomic<uint8_t> m_Waiting{0};
    Semaphore m_Semaphore;
    std::atomic<uint32_t> m_WakePending{0};
};

// Null before the archive class creates it and after its clean-up.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();

// Generation steps on the worker (and the handle release, also on the main thread).
bool StartComputation(ProceduralMaterial& material, std::map<ProceduralTexture*, SubstanceTextureOutput>& outputs);
void ApplyTextureInput(ProceduralMaterial& material, unsigned inputIndex, struct ProceduralKitTextureInput* description);
void FreeTextureInputBuffers(ProceduralMaterial& material);
void UpdateAnimation(ProceduralMaterial& material, float time);
void ReleaseSubstanceHandle(ProceduralMaterial& material);
