// Script field transfers of 10,000 objects with twenty mixed fields each: writing
// them, reading them back (from a copy in memory, and guarded as from a file),
// against a C# loop assigning the same fields and the native transfer of a
// native record holding the same fields. Then arrays of GUIStyle fields against
// the native transfer of native style vectors.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TransferBase.h"
#include "tests/NorvaEngine/ScriptFields/ScriptFieldWorld.h"

namespace
{
const int kObjects = 10000;

// The benchmark class's fields as a native record with its own transfer.
struct NativeTwenty
{
    // Twenty fields: five ints, five floats, two bools, two strings, four float arrays, an int and
    // a double.
    int32_t i1 = 1, i2 = 2, i3 = 3, i4 = 4, i5 = 5;
    float f1 = 1, f2 = 2, f3 = 3, f4 = 4, f5 = 5;
    bool b1 = true, b2 = false;
    std::string s1 = "bench", s2 = "twenty fields";
    float v1[3] = {1, 2, 3}, v2[3] = {4, 5, 6}, q[4] = {0, 0, 0, 1}, c[4] = {1, 0.5f, 0.25f, 1};
    int32_t e = 7;
    double d = 0.125;

    // Write and read both run through this function, so the order of the calls is the byte layout.
    // Moving a line changes both sides together.
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(i1);
        TRANSFER(i2);
        TRANSFER(i3);
        TRANSFER(i4);
        TRANSFER(i5);
        TRANSFER(f1);
        TRANSFER(f2);
        TRANSFER(f3);
        TRANSFER(f4);
        TRANSFER(f5);
        TRANSFER(b1);
        // Each bool is followed by an alignment, so the field after it doesn't start directly
        // behind a single byte.
        transfer.Align();
        TRANSFER(b2);
        transfer.Align();
        TRANSFER(s1);
        TRANSFER(s2);
        // The arrays have a fixed length, so their elements go out one after another with no count
        // in front: 3 + 3 + 4 + 4 = 14 floats.
        for (float& x : v1)
            transfer.Transfer(x, "x");
        for (float& x : v2)
            transfer.Transfer(x, "x");
        for (float& x : q)
            transfer.Transfer(x, "x");
        for (float& x : c)
            transfer.Transfer(x, "x");
        TRANSFER(e);
        TRANSFER(d);
    }
};

struct World
{
    std::vector<MonoBehaviour*> objects;
    std::vector<std::vector<uint8_t>> forms;
    MonoArray* from = nullptr;
    MonoArray* to = nullptr;
    MonoMethod* copyAll = nullptr;

    World()
    {
        std::string error;
        // The script world has to run before any class lookup or array creation below. Without it
        // there is nothing to measure, so the process ends with the reported error.
        if (!StartScriptFieldWorld(NORVA_SCRIPT_FIELDS_MANAGED_DIR, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        MonoClass* klass = FieldClass("BenchTwenty");
        from = mono_array_new(mono_domain_get(), klass, kObjects);
        to = mono_array_new(mono_domain_get(), klass, kObjects);
        // The handles keep both arrays, and the instances stored in them, reachable for the
        // collector. They aren't freed, so the arrays live as long as the process; false asks for
        // an unpinned handle.
        mono_gchandle_new(reinterpret_cast<MonoObject*>(from), false);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(to), false);
        for (int i = 0; i < kObjects; ++i)
        {
            // from shares its instances with objects, so the C# loop reads the same instances that
            // the write and read benchmarks use. to gets separate instances of its own.
            objects.push_back(NewLooseScript("BenchTwenty"));
            // References go in through mono_array_setref and not a plain store, so that the
            // collector learns of the write.
            mono_array_setref(from, i, objects.back()->GetInstance());
            mono_array_setref(to, i, NewLooseScript("BenchTwenty")->GetInstance());
        }
        forms.resize(kObjects);
        // forms[i] is the stored form of objects[i], so reading it back gives the object the
        // values it had at this point and passes don't drift apart.
        for (int i = 0; i < kObjects; ++i)
            SerializeObjectToBytes(*objects[i], forms[i], 0);
        // The 2 is the parameter count, matching the two arrays passed by BM_CSharpAssignmentLoop.
        copyAll = mono_class_get_method_from_name(klass, "CopyAll", 2);
    }
};

// Built on first use. The benchmarks call it before their timed loop starts, so setting up the
// 20,000 scripts isn't measured.
World& GetWorld()
{
    static World world;
    return world;
}

// Every object's fields written once per iteration; items counted as given.
void WriteEach(benchmark::State& state, const std::vector<MonoBehaviour*>& objects, int64_t itemsPerPass)
{
    // One buffer is handed to all the serialize calls, unlike the native write benchmarks, which
    // start each record with an empty one.
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        for (MonoBehaviour* object : objects)
        {
            SerializeObjectToBytes(*object, bytes, kCopyObjectStateInMemory);
            benchmark::DoNotOptimize(bytes.data());
        }
    state.SetItemsProcessed(state.iterations() * itemsPerPass);
}

// Every object's stored form read back into it once per iteration.
void ReadEach(benchmark::State& state, const std::vector<MonoBehaviour*>& objects, const std::vector<std::vector<uint8_t>>& forms,
              uint32_t flags, int64_t itemsPerPass)
{
    // objects and forms run in parallel, so forms needs an entry for each object, made from that
    // object or one of its class.
    for (auto _ : state)
        for (size_t i = 0; i < objects.size(); ++i)
            DeserializeObjectFromBytes(*objects[i], forms[i], flags);
    state.SetItemsProcessed(state.iterations() * itemsPerPass);
}

void BM_ScriptFieldsWrite(benchmark::State& state) { WriteEach(state, GetWorld().objects, kObjects); }
BENCHMARK(BM_ScriptFieldsWrite)->Unit(benchmark::kMillisecond);

// Both read benchmarks use the same objects and bytes; the flags are the one difference between
// them.
void ReadAll(benchmark::State& state, uint32_t flags) { ReadEach(state, GetWorld().objects, GetWorld().forms, flags, kObjects); }

// A copy between live objects: one pass.
void BM_ScriptFieldsReadCopy(benchmark::State& state) { ReadAll(state, kCopyObjectStateInMemory); }
BENCHMARK(BM_ScriptFieldsReadCopy)->Unit(benchmark::kMillisecond);

// As from a file: checked on a scratch object first, then read.
void BM_ScriptFieldsReadGuarded(benchmark::State& state) { ReadAll(state, 0); }
BENCHMARK(BM_ScriptFieldsReadGuarded)->Unit(benchmark::kMillisecond);

// Anchor: the same fields assigned by a C# loop.
void BM_CSharpAssignmentLoop(benchmark::State& state)
{
    World& world = GetWorld();
    // Arrays are reference types, so their object pointers go into args directly, source first.
    void* args[2] = {world.from, world.to};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        // One call covers all 10,000 objects, so the cost of entering managed code is spread thin.
        // The null target means that the method is static.
        mono_runtime_invoke(world.copyAll, nullptr, args, &exception);
        // A copy that threw would have done less than the full work, so its time is not allowed to
        // count.
        if (exception != nullptr)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CSharpAssignmentLoop)->Unit(benchmark::kMillisecond);

// Anchor: the native transfer of native records of the same fields.
void BM_NativeTransferWrite(benchmark::State& state)
{
    // Default member values fill the records, so all 10,000 are equal.
    std::vector<NativeTwenty> records(kObjects);
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        for (NativeTwenty& record : records)
        {
            // Swapping with an empty vector gives up the capacity too, which clear() would keep.
            // Each record thus pays for growing its buffer from nothing.
            std::vector<uint8_t>().swap(bytes);
            MemoryCacheWriter writer(bytes);
            BinaryWriteTransfer transfer(kCopyObjectStateInMemory);
            // The order is attach, transfer, finish: the transfer needs a writer to put its bytes
            // in, and bytes is looked at after Finish has ended the cached writing.
            transfer.GetCachedWriter().Attach(&writer);
            record.Transfer(transfer);
            transfer.GetCachedWriter().Finish();
            benchmark::DoNotOptimize(bytes.data());
        }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_NativeTransferWrite)->Unit(benchmark::kMillisecond);

void BM_NativeTransferRead(benchmark::State& state)
{
    std::vector<NativeTwenty> records(kObjects);
    // The form of one record serves for all, because the records are equal. It is written once, in
    // its own scope, so writer and transfer are gone before the timing begins.
    std::vector<uint8_t> bytes;
    {
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer(kCopyObjectStateInMemory);
        transfer.GetCachedWriter().Attach(&writer);
        records[0].Transfer(transfer);
        transfer.GetCachedWriter().Finish();
    }
    for (auto _ : state)
        for (NativeTwenty& record : records)
        {
            MemoryCacheReader reader(bytes);
            BinaryReadTransfer transfer(kCopyObjectStateInMemory);
            // The window spans the whole buffer, from 0 to its size. Reader and transfer are made
            // anew per record, so each read starts at the beginning and their setup is part of the
            // measured time.
            transfer.GetCachedReader().Attach(&reader, 0, bytes.size());
            record.Transfer(transfer);
            // Detached while the reader still exists, at the end of each record.
            transfer.GetCachedReader().Detach();
        }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_NativeTransferRead)->Unit(benchmark::kMillisecond);

// A GUIStyle array field of 64 styles on each of 100 objects: every style goes
// through a native copy of its wrapper's value.
const int kStyleObjects = 100;

struct StyleWorld
{
    std::vector<MonoBehaviour*> objects;
    std::vector<std::vector<uint8_t>> forms;

    StyleWorld()
    {
        // Called for its effect: it starts the script runtime, which NewLooseScript below depends
        // on.
        GetWorld();
        for (int i = 0; i < kStyleObjects; ++i)
        {
            objects.push_back(NewLooseScript("BenchStyles"));
            forms.emplace_back();
            // Stored with the same flag that BM_StyleArrayFieldReadCopy reads with, so both sides
            // agree on the form.
            SerializeObjectToBytes(*objects.back(), forms.back(), kCopyObjectStateInMemory);
        }
    }
};

// Built on first use and before the timed loop, like GetWorld.
StyleWorld& GetStyleWorld()
{
    static StyleWorld world;
    return world;
}

// Items are styles: 100 * 64 = 6,400 per pass. The 64 is not read from the objects, so it has to
// match the array length in BenchStyles.
void BM_StyleArrayFieldWrite(benchmark::State& state) { WriteEach(state, GetStyleWorld().objects, kStyleObjects * 64); }
BENCHMARK(BM_StyleArrayFieldWrite)->Unit(benchmark::kMillisecond);

void BM_StyleArrayFieldReadCopy(benchmark::State& state)
{
    ReadEach(state, GetStyleWorld().objects, GetStyleWorld().forms, kCopyObjectStateInMemory, kStyleObjects * 64);
}
BENCHMARK(BM_StyleArrayFieldReadCopy)->Unit(benchmark::kMillisecond);

// Anchor: the same styles as native vectors through the style's own transfer.
std::vector<std::vector<GUIStyle>> NativeStyleVectors()
{
    // 100 vectors of 64 styles, named style0 to style63 with font sizes 0 to 63. The vectors are
    // equal, which lets the read benchmark use the bytes of the first one for all.
    std::vector<std::vector<GUIStyle>> vectors(kStyleObjects, std::vector<GUIStyle>(64));
    for (std::vector<GUIStyle>& styles : vectors)
        for (int i = 0; i < 64; ++i)
        {
            styles[i].m_Name = "style" + std::to_string(i);
            styles[i].m_FontSize = i;
        }
    return vectors;
}

void BM_NativeStyleVectorWrite(benchmark::State& state)
{
    std::vector<std::vector<GUIStyle>> vectors = NativeStyleVectors();
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        for (std::vector<GUIStyle>& styles : vectors)
        {
            // Starts without capacity, as in BM_NativeTransferWrite, so growing the buffer is part
            // of the cost of each vector.
            std::vector<uint8_t>().swap(bytes);
            MemoryCacheWriter writer(bytes);
            BinaryWriteTransfer transfer(kCopyObjectStateInMemory);
            transfer.GetCachedWriter().Attach(&writer);
            // One call writes the whole vector, so a single buffer holds 64 styles.
            transfer.TransferSTLStyleArray(styles);
            transfer.GetCachedWriter().Finish();
            benchmark::DoNotOptimize(bytes.data());
        }
    state.SetItemsProcessed(state.iterations() * kStyleObjects * 64);
}
BENCHMARK(BM_NativeStyleVectorWrite)->Unit(benchmark::kMillisecond);

void BM_NativeStyleVectorRead(benchmark::State& state)
{
    std::vector<std::vector<GUIStyle>> vectors = NativeStyleVectors();
    // Written once from vectors[0], outside the timing, and read into each of the 100 vectors
    // below.
    std::vector<uint8_t> bytes;
    {
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer(kCopyObjectStateInMemory);
        transfer.GetCachedWriter().Attach(&writer);
        transfer.TransferSTLStyleArray(vectors[0]);
        transfer.GetCachedWriter().Finish();
    }
    for (auto _ : state)
        for (std::vector<GUIStyle>& styles : vectors)
        {
            MemoryCacheReader reader(bytes);
            BinaryReadTransfer transfer(kCopyObjectStateInMemory);
            transfer.GetCachedReader().Attach(&reader, 0, bytes.size());
            // The vectors already hold 64 styles with the values being read, so their contents are
            // the same after each pass.
            transfer.TransferSTLStyleArray(styles);
            transfer.GetCachedReader().Detach();
        }
    // Counted in styles, like the script field benchmarks, so the rates can be set side by side.
    state.SetItemsProcessed(state.iterations() * kStyleObjects * 64);
}
BENCHMARK(BM_NativeStyleVectorRead)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
