// Asset bundles against their anchors: a 32 MiB "NorvaWeb" payload decoded through a
// web stream against liblzma's stand-alone decoder on the same LZMA bytes (what
// xz --format=lzma -d runs), and 10,000 objects loaded from a "NorvaRaw" bundle file
// against the same objects loaded from the plain serialized file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <lzma.h>
#include <random>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "bench/Support/EngineMemoryBenchmarkMain.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/BundleWriter.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
const size_t kPayloadSize = 32u << 20;
const int kObjectCount = 10000;

// 32 MiB of data that compresses about as game assets do: runs of words from a small
// vocabulary, numbers and a share of noise.
const std::vector<uint8_t>& WebBundle()
{
    static std::vector<uint8_t> s_Bundle;
    if (!s_Bundle.empty())
        return s_Bundle;
    std::mt19937 random(42);
    static const char* const kWords[] = {"transform", "mesh", "texture", "m_Name", "material", "shader", "pet", "garden",
                                         "house",     "clip", "vertex",  "index",  "normal",   "bone",   "uv",  "color"};
    BundleFileBytes file{"CAB-payload", {}};
    file.bytes.reserve(kPayloadSize);
    while (file.bytes.size() < kPayloadSize - 64)
    {
        const uint32_t pick = random();
        if (pick % 4 == 0)
            for (int i = 0; i < 8; ++i)
                file.bytes.push_back(static_cast<uint8_t>(random()));
        else
        {
            const char* word = kWords[pick % 16];
            file.bytes.insert(file.bytes.end(), word, word + std::strlen(word));
            file.bytes.push_back(static_cast<uint8_t>(pick >> 24));
        }
    }
    file.bytes.resize(kPayloadSize - 64);
    std::string error;
    if (!EncodeWebStreamBundle({file}, true, s_Bundle, error))
        std::abort();
    return s_Bundle;
}

size_t HeaderSizeOf(const std::vector<uint8_t>& bundle)
{
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, bundle.data(), bundle.data() + bundle.size()) != kWebStreamHeaderParsed)
        std::abort();
    return header.headerSize;
}

// Anchor: the LZMA stand-alone decoder over the payload into one buffer.
void BM_LZMAAloneDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& bundle = WebBundle();
    const size_t at = HeaderSizeOf(bundle);
    std::vector<uint8_t> out(kPayloadSize);
    for (auto _ : state)
    {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
            state.SkipWithError("no decoder");
        stream.next_in = bundle.data() + at;
        stream.avail_in = bundle.size() - at;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        lzma_end(&stream);
        if (result != LZMA_STREAM_END && result != LZMA_OK)
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

// The web stream: the payload fed as a download's final data, decoded on the stream's
// thread into 102400-byte blocks, directory read and checked at the end.
void BM_DecodeNorvaWebStream(benchmark::State& state)
{
    const std::vector<uint8_t>& bundle = WebBundle();
    for (auto _ : state)
    {
        WebStream* stream = new WebStream(nullptr, 0, 0);
        stream->Retain();
        stream->FeedData(bundle.data(), bundle.size(), true);
        stream->WaitAndUpdateProgress();
        if (stream->HasError() || !stream->IsFinished())
            state.SkipWithError("stream failed");
        stream->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

// The folder with the plain file "CAB-bench" of 10,000 objects and its bundle "bench.raw".
const std::string& ObjectsFolder()
{
    static std::string s_Folder;
    if (!s_Folder.empty())
        return s_Folder;
    char folder[] = "/tmp/norva_bundle_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || !InitializeDataWriterEngine())
        std::abort();
    // The bundle object at ID 1, the objects at 2 and up.
    std::string description = "file CAB-bench\nobject AssetBundle bench id 1\n  m_RuntimeCompatibility = 1\n";
    description.reserve(size_t(kObjectCount) * 120);
    for (int i = 2; i <= kObjectCount + 1; ++i)
        description += "object " + std::to_string(i) + " SampleAsset\nstring \"object" + std::to_string(i) + "\"\nint " +
                       std::to_string(i) + "\nfloat 1\nbool 1\nalign\npptr CAB-bench " + std::to_string(i % kObjectCount + 2) +
                       "\ncount 0\nstring \"\"\n";
    description += "bundle bench.raw raw CAB-bench\n";
    std::string error;
    if (!WriteDataFolder(description, folder, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    s_Folder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_Folder, ignored);
    });
    return s_Folder;
}

void LoadAllObjects(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    for (int i = 2; i <= kObjectCount + 1; ++i)
        if (manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID("CAB-bench", i)) == nullptr)
            state.SkipWithError("object not loaded");
}

// Anchor: the serialized file opened as it is, every object loaded.
void BM_LoadObjectsFromPlainFile(benchmark::State& state)
{
    const std::string path = ObjectsFolder() + "/CAB-bench";
    for (auto _ : state)
    {
        if (!GetPersistentManager().LoadExternalStream("CAB-bench", path))
            state.SkipWithError("file not opened");
        LoadAllObjects(state);
        state.PauseTiming();
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

// The same file inside an uncompressed bundle: the bundle made, every object loaded.
void BM_LoadObjectsFromRawBundle(benchmark::State& state)
{
    const std::string path = ObjectsFolder() + "/bench.raw";
    for (auto _ : state)
    {
        AssetBundle* bundle = CreateAssetBundleFromFile(path);
        if (bundle == nullptr)
        {
            state.SkipWithError("bundle not made");
            break;
        }
        LoadAllObjects(state);
        state.PauseTiming();
        UnloadAssetBundle(*bundle, true);
        UnloadFileObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}
}

BENCHMARK(BM_LZMAAloneDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNorvaWebStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadObjectsFromPlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjectsFromRawBundle)->Unit(benchmark::kMillisecond);

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
