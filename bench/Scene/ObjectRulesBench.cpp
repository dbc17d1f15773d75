// Instantiating a 100-object hierarchy against writing and reading the same
// objects through the binary transfer alone (and memcpy of their bytes); the
// unused-asset collection over 100,000 objects against a Boehm collection of
// a heap with the same object graph.
#include <benchmark/benchmark.h>

#include <gc.h>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/UnloadUnusedAssets.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/BlockMemoryCacheWriter.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"

namespace
{
// A value and one reference, serialized after the base class's fields.
template<class Base, int kClassID>
class BenchObject : public Base
{
public:
    // Base takes the same label and mode, so the template fits over Component and NamedObject
    // alike.
    BenchObject(MemLabelId label, ObjectCreationMode mode)
        : Base(label, mode)
    {
    }
    // Both ID functions return kClassID. The static one serves Make and RegisterConcrete, which
    // need the ID before an object exists.
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
    // One field list serves writing, reading and reference remapping, so the three agree on the
    // order. A field added here reaches all of them, and read positions keep matching written
    // ones.
    template<class T>
    void Fields(T& transfer)
    {
        Base::Transfer(transfer);
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(reference, "m_Reference");
    }
    // A member template can't be virtual, so these overrides give Fields a concrete transfer type.
    void TransferWrite(BinaryWriteTransfer& t) override { Fields(t); }
    void TransferRead(BinaryReadTransfer& t) override { Fields(t); }
    void TransferRemapPPtrs(PPtrRemapTransfer& t) override { Fields(t); }

    int32_t value = 0;
    PPtr<Object> reference;
};
typedef BenchObject<Component, kClassMeshRenderer> BenchRenderer;
typedef BenchObject<NamedObject, kClassMaterial> BenchMaterial;
typedef BenchObject<NamedObject, kClassTexture2D> BenchTexture;

template<class T>
void RegisterConcrete()
{
    // T's class ID must be in the engine class list, because info is read straight away.
    const EngineClassInfo* info = FindEngineClassInfo(T::GetClassIDStatic());
    // The base goes in before the class that names it as its parent.
    RegisterEngineClassByID(info->baseClassID);
    // ID, base and name come from the engine's entry, while size and factory belong to T.
    // Producing kClassMaterial by ID therefore builds a BenchMaterial.
    RegisterClass(info->classID, info->baseClassID, info->name, sizeof(T), &NewObjectForFactory<T>, false);
}

int DiscardConsole(LogType, const char*, va_list) { return 0; }

void InitializeOnce()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Each benchmark calls this function, and the library may run a benchmark function several
    // times to settle its iteration count, so the flag keeps the start to one.
    s_Done = true;
    EngineOptions options;
    // The bench classes are passed as a callback for InitializeEngine instead of being registered
    // here beforehand.
    options.registerStandInClasses = []() {
        RegisterConcrete<BenchRenderer>();
        RegisterConcrete<BenchMaterial>();
        RegisterConcrete<BenchTexture>();
    };
    InitializeEngine(options);
    // Set after the start, so messages logged during InitializeEngine don't go through this hook.
    SetConsolePrintHook(&DiscardConsole);
    // Boehm has to be initialized before the first GC_MALLOC in BM_BoehmCollect.
    GC_INIT();
}

// The cast is unchecked: classID must be one whose factory makes a T. The default suits the bench
// classes; GameObject and Transform pass their IDs themselves.
template<class T>
T* Make(int classID = T::GetClassIDStatic())
{
    return static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

GameObject* MakeGameObject(Transform* parent)
{
    GameObject* go = Make<GameObject>(kClassGameObject);
    go->Reset();
    go->SetName("Node");
    Transform* transform = Make<Transform>(kClassTransform);
    transform->Reset();
    // Attach order matters: the transform goes first and the renderer second, and the code below
    // fetches the renderer with GetComponentAtIndex(1).
    go->AttachComponent(*transform);
    go->AttachComponent(*Make<BenchRenderer>());
    if (parent != nullptr)
        transform->SetParent(parent, kLocalPositionStays);
    return go;
}

// count game objects, each with a transform and a renderer referring to its parent's renderer.
GameObject* MakeHierarchy(int count)
{
    // count must be at least 1, since nodes[0] is activated and returned.
    std::vector<GameObject*> nodes;
    for (int i = 0; i < count; i++)
    {
        // Three children per node, filled level by level: nodes 1 to 3 hang under 0, 4 to 6 under
        // 1, and node 99 under 98 / 3 = 32. With 100 nodes the levels hold 1, 3, 9, 27 and 60.
        GameObject* parent = i > 0 ? nodes[(i - 1) / 3] : nullptr;
        GameObject* go = MakeGameObject(parent != nullptr ? static_cast<Transform*>(parent->QueryTransform()) : nullptr);
        // The reference stays inside the hierarchy, so a clone has to point it at the cloned
        // parent's renderer. The root's renderer keeps its default reference.
        if (parent != nullptr)
            static_cast<BenchRenderer*>(go->GetComponentAtIndex(1))->reference = PPtr<Object>(parent->GetComponentAtIndex(1));
        nodes.push_back(go);
    }
    nodes[0]->Activate();
    return nodes[0];
}

// Appends the game object, then its components, then each child's subtree. The transform is one of
// the components, so 100 nodes give 300 objects.
void CollectHierarchy(GameObject& go, std::vector<Object*>& out)
{
    out.push_back(&go);
    for (int i = 0; i < go.GetComponentCount(); i++)
        out.push_back(go.GetComponentAtIndex(i));
    Transform& transform = *static_cast<Transform*>(go.QueryTransform());
    for (int i = 0; i < transform.GetChildrenCount(); i++)
        CollectHierarchy(*transform.GetChild(i)->GetGameObjectPtr(), out);
}

void BM_InstantiateHierarchy(benchmark::State& state)
{
    InitializeOnce();
    GameObject* root = MakeHierarchy(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        Object* clone = CloneObject(*root);
        benchmark::DoNotOptimize(clone);
        // Destroying the clone is left out of the measured time but done in each iteration, so
        // live objects don't pile up. Pausing and resuming have a cost of their own, which weighs
        // more the shorter the measured part is.
        state.PauseTiming();
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    DestroyGameObjectHierarchy(*root);
    // Items are game objects, not the three objects each one consists of.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstantiateHierarchy)->Arg(100);

// The same objects written and read back into ready objects of their classes: no production,
// no remapping, no awakening.
void BM_TransferOnlyHierarchy(benchmark::State& state)
{
    InitializeOnce();
    GameObject* root = MakeHierarchy(static_cast<int>(state.range(0)));
    std::vector<Object*> sources;
    CollectHierarchy(*root, sources);
    std::vector<Object*> targets;
    // Targets are produced by the source's class ID in the same order, so targets[i] can take the
    // fields of sources[i].
    for (Object* source : sources)
        targets.push_back(ProduceObject(source->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault));
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    for (auto _ : state)
    {
        for (size_t i = 0; i < sources.size(); i++)
            CopyThroughStream(*sources[i], *targets[i], stream);
    }
    // The targets were never joined into a hierarchy, so they are destroyed singly, before the
    // sources.
    for (Object* target : targets)
        DestroyObject(target);
    DestroyGameObjectHierarchy(*root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransferOnlyHierarchy)->Arg(100);

// memcpy of the same bytes, object by object.
void BM_MemcpyHierarchyBytes(benchmark::State& state)
{
    InitializeOnce();
    GameObject* root = MakeHierarchy(static_cast<int>(state.range(0)));
    std::vector<Object*> sources;
    CollectHierarchy(*root, sources);
    std::vector<std::vector<uint8_t>> bytes;
    // Serializing happens ahead of the loop, which leaves just the copying to be timed.
    for (Object* source : sources)
    {
        bytes.emplace_back();
        SerializeObjectToBytes(*source, bytes.back(), kCopyObjectStateInMemory);
    }
    // Each object is copied to the start of this one buffer, so 4096 has to cover the largest
    // serialized object.
    std::vector<uint8_t> target(4096);
    for (auto _ : state)
    {
        for (const std::vector<uint8_t>& object : bytes)
        {
            std::memcpy(target.data(), object.data(), object.size());
            // Makes the compiler assume memory is read here, so that it doesn't drop the copies as
            // unused.
            benchmark::ClobberMemory();
        }
    }
    DestroyGameObjectHierarchy(*root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyHierarchyBytes)->Arg(100);

// groups of five: a scene game object, its transform and renderer, the renderer's material and
// the material's texture. Everything survives, so every run does the same work.
void BM_UnloadUnusedAssets(benchmark::State& state)
{
    InitializeOnce();
    // 100,000 objects make 20,000 groups. The argument should be a multiple of five, because the
    // item count below uses it undivided.
    const int groups = static_cast<int>(state.range(0)) / 5;
    std::vector<GameObject*> roots;
    std::vector<Object*> assets;
    for (int i = 0; i < groups; i++)
    {
        GameObject* go = MakeGameObject(nullptr);
        BenchMaterial* material = Make<BenchMaterial>();
        BenchTexture* texture = Make<BenchTexture>();
        // Builds the chain renderer to material to texture, so the texture is reachable just
        // through two references.
        material->reference = PPtr<Object>(texture);
        static_cast<BenchRenderer*>(go->GetComponentAtIndex(1))->reference = PPtr<Object>(material);
        go->Activate();
        roots.push_back(go);
        assets.push_back(material);
        assets.push_back(texture);
    }
    for (auto _ : state)
        UnloadUnusedAssetsImmediate(false);
    for (GameObject* go : roots)
        DestroyGameObjectHierarchy(*go);
    // The assets go last, after the renderers that refer to them.
    for (Object* asset : assets)
        DestroyObject(asset);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnloadUnusedAssets)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same graph as Boehm objects, reached from one root array; one full collection per run.
struct GCNode
{
    GCNode* links[2];
    int32_t value;
};
// Boehm scans static data for pointers, so this global keeps the array, and through it the whole
// graph, alive.
GCNode** g_GCRoots = nullptr;

void BM_BoehmCollect(benchmark::State& state)
{
    InitializeOnce();
    const int groups = static_cast<int>(state.range(0)) / 5;
    g_GCRoots = static_cast<GCNode**>(GC_MALLOC(sizeof(GCNode*) * groups));
    for (int i = 0; i < groups; i++)
    {
        GCNode* go = static_cast<GCNode*>(GC_MALLOC(sizeof(GCNode)));
        GCNode* transform = static_cast<GCNode*>(GC_MALLOC(sizeof(GCNode)));
        GCNode* renderer = static_cast<GCNode*>(GC_MALLOC(sizeof(GCNode)));
        GCNode* material = static_cast<GCNode*>(GC_MALLOC(sizeof(GCNode)));
        // Atomic memory is not scanned for pointers and not cleared, which suits a leaf: its links
        // are neither set nor read.
        GCNode* texture = static_cast<GCNode*>(GC_MALLOC_ATOMIC(sizeof(GCNode)));
        go->links[0] = transform;
        go->links[1] = renderer;
        transform->links[0] = go;
        transform->links[1] = nullptr;
        renderer->links[0] = go;
        renderer->links[1] = material;
        material->links[0] = texture;
        material->links[1] = nullptr;
        // The renderer is the root of its group: it leads to the game object and on to the
        // transform, and to the material and on to the texture, so all five survive.
        g_GCRoots[i] = renderer;
    }
    for (auto _ : state)
        GC_gcollect();
    // Dropping the root before one more collection lets the graph be reclaimed, so it doesn't
    // burden later benchmarks.
    g_GCRoots = nullptr;
    GC_gcollect();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoehmCollect)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
