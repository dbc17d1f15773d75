// One frame of particle systems holding 10,000 particles in steady state
// (velocity and force over lifetime, colour and size over lifetime): the frame's
// begin and end (preparation, the update job, the finish) and the render-time
// module pass (which the update job does for the frame's draws). The anchor is a plain C++ loop doing the same equations on the
// same arrays with the same random stream: emission with its head start, the
// forces, ageing and removal, integration, then the gradient and size curve.
// Both take turns within each iteration. Targets: one 10,000-particle system on
// no workers at most 1.2x the loop; four 2,500-particle systems on four workers
// below 0.5x it. Beside the four workers, the same loop split the same way on a
// hand-written pool of four threads takes its turn: what the machine gives four
// threads at the time, whatever the engine's scheduling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const float kDt = 1.0f / 60.0f;
const float kLifetime = 2.0f;
const int kTotal = 10000;
const int kFramesPerTurn = 16;
const Vector3f kVelocity(0.5f, 1.0f, 0.0f);
const Vector3f kForce(0.0f, -2.0f, 0.3f);
const float kSpeed = 3.0f;
const float kSize = 0.25f;
const ColorRGBA32 kColour(255, 200, 120, 255);

GradientNEW MakeGradient()
{
    const GradientNEW::ColorKey colours[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 0.4f, 0.2f, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[3] = {{1.0f, 0.0f}, {0.8f, 0.5f}, {0.0f, 1.0f}};
    GradientNEW g;
    g.SetKeys(colours, 2, alphas, 3);
    return g;
}

AnimationCurve MakeSizeCurve()
{
    const Keyframe keys[3] = {Keyframe(0.0f, 0.5f), Keyframe(0.5f, 1.0f), Keyframe(1.0f, 0.2f)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 3);
    return curve;
}

std::string Environment()
{
    double load[1] = {0.0};
    getloadavg(load, 1);
    const char* threads = std::getenv("LP_NUM_THREADS");
    char text[96];
    std::snprintf(text, sizeof(text), "load %.2f, LP_NUM_THREADS=%s", load[0], threads != nullptr ? threads : "unset");
    return text;
}

// ---- The engine's systems ----

class EngineScene
{
public:
    EngineScene(int systems, int perSystem)
    {
        for (int s = 0; s < systems; ++s)
        {
            GameObject* object = CreateGameObject("Bench", {"Transform", "ParticleSystem"});
            ParticleSystem& system = *static_cast<ParticleSystem*>(object->QueryComponentImplementation(kClassParticleSystem));
            system.Stop();
            system.Clear(true);
            system.GetSettings().randomSeed = 1234u + uint32_t(s);
            InitialModule& initial = system.m_InitialModule;
            initial.startLifetime.SetScalar(kLifetime);
            initial.startSpeed.SetScalar(kSpeed);
            initial.startSize.SetScalar(kSize);
            initial.startRotation.SetScalar(0.0f);
            initial.startColor.maxColor = kColour;
            initial.maxNumParticles = perSystem;
            system.m_ShapeModule.enabled = false;
            system.m_EmissionModule.rate.SetScalar(float(perSystem) / kLifetime);
            VelocityModule& velocity = *system.m_VelocityModule;
            velocity.enabled = true;
            velocity.x.SetScalar(kVelocity.x);
            velocity.y.SetScalar(kVelocity.y);
            velocity.z.SetScalar(kVelocity.z);
            ForceModule& force = *system.m_ForceModule;
            force.enabled = true;
            force.x.SetScalar(kForce.x);
            force.y.SetScalar(kForce.y);
            force.z.SetScalar(kForce.z);
            ColorModule& colour = *system.m_ColorModule;
            colour.enabled = true;
            colour.gradient.minMaxState = kMinMaxGradientGradient;
            colour.gradient.maxGradient = MakeGradient();
            SizeModule& size = *system.m_SizeModule;
            size.enabled = true;
            size.curve.minMaxState = kMinMaxCurve;
            size.curve.maxCurve = MakeSizeCurve();
            // As a loaded curve has it: the polynomial pair.
            size.curve.isOptimized = size.curve.BuildOptimizedCurves(1.0f, kMinMaxCurve);
            system.m_InitialModule.ResetSeed(system.GetSettings());
            system.Play(true);
            m_Objects.push_back(object);
            m_Systems.push_back(&system);
            m_Colours.emplace_back(size_t(perSystem) + 1);
            m_Sizes.emplace_back(size_t(perSystem) + 1);
        }
    }
    ~EngineScene()
    {
        ParticleSystem::SyncJobs();
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object, true);
    }

    void Frame(JobScheduler* scheduler)
    {
        ParticleSystem::BeginUpdateAll(kDt, scheduler);
        ParticleSystem::EndUpdateAll();
        // The render-module pass as a draw gets it: from the values the update job
        // worked out, or evaluated now.
        for (size_t s = 0; s < m_Systems.size(); ++s)
        {
            ParticleSystem& system = *m_Systems[s];
            if (ParticleRenderCache* cache = system.GetRenderCache())
            {
                m_Checksum = cache->sizes.empty() ? 0.0f : cache->sizes[0];
                continue;
            }
            ParticleRenderArrays arrays;
            arrays.colors = m_Colours[s].data();
            arrays.sizes = m_Sizes[s].data();
            arrays.count = m_Colours[s].size();
            system.EvaluateRenderModules(system.GetParticleData(), arrays, 0, system.GetParticleCount());
            m_Checksum = m_Sizes[s][0];
        }
    }
    size_t Count() const
    {
        size_t n = 0;
        for (const ParticleSystem* system : m_Systems)
            n += system->GetParticleCount();
        return n;
    }
    float Checksum() const { return m_Checksum; }

private:
    float m_Checksum = 0.0f;
    std::vector<GameObject*> m_Objects;
    std::vector<ParticleSystem*> m_Systems;
    std::vector<std::vector<ColorRGBA32>> m_Colours;
    std::vector<std::vector<float>> m_Sizes;
};

// ---- The plain loop ----

// The gradient's merged keys and one blend between them, 8 bits a channel.
uint32_t PlainGradient(const GradientKeyTable& table, uint32_t t)
{
    t = std::min(std::max(t, table.times[0]), table.times[table.keyCount - 1]);
    uint32_t j = 1;
    while (j + 1 < table.keyCount && t > table.times[j])
        ++j;
    const uint32_t f = ((t - table.times[j - 1]) * table.reciprocals[j]) >> 16;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int c0 = int((table.colors[j - 1] >> shift) & 0xFF), c1 = int((table.colors[j] >> shift) & 0xFF);
        out |= uint32_t(c0 + ((c1 - c0) * int(f) >> 8)) << shift;
    }
    return out;
}

class PlainLoop
{
public:
    explicit PlainLoop(int total = kTotal, uint32_t seed = 1234u)
        : m_Total(total)
        , m_Random(seed)
    {
        GradientNEW gradient = MakeGradient();
        gradient.BakeOptimized(m_Table);
        m_Size.Build(MakeSizeCurve(), 1.0f);
        const size_t n = size_t(m_Total) + 1;
        for (auto* a : {&m_Lifetime, &m_StartLifetime, &m_Size0, &m_RenderSize})
            a->reserve(n);
        for (auto* a : {&m_Position, &m_Velocity, &m_Animated})
            a->reserve(n);
        m_Seed.reserve(n);
        m_Colour.reserve(n);
        m_RenderColour.reserve(n);
    }

    void Frame()
    {
        // The step of the existing particles: forces, ageing, removal, integration.
        size_t n = m_Position.size();
        for (size_t i = 0; i < n;)
        {
            m_Velocity[i] += kForce * kDt;
            m_Animated[i] = kVelocity;
            m_Lifetime[i] -= kDt;
            if (m_Lifetime[i] < 0.0f)
            {
                RemoveAt(i);
                --n;
                continue;
            }
            m_Position[i] += (m_Velocity[i] + m_Animated[i]) * kDt;
            ++i;
        }
        // Emission at the rate, spread over the step.
        const float amount = kDt * (float(m_Total) / kLifetime);
        const float interval = 1.0f / amount;
        const float s = amount + m_Accumulator;
        const int count = int(s);
        m_Accumulator = s - float(count);
        for (int k = 0; k < count && m_Position.size() < size_t(m_Total); ++k)
        {
            m_Random.Get(); // the draw behind the start values
            const float head = std::fmin(std::fmax((float(k) + m_Accumulator) * interval, 0.0f), 1.0f) * kDt;
            Vector3f velocity = Vector3f(0.0f, 0.0f, 1.0f) * kSpeed + kForce * head;
            const float lifetime = kLifetime - head;
            m_Position.push_back((velocity + kVelocity) * head);
            m_Velocity.push_back(velocity);
            m_Animated.push_back(kVelocity);
            m_Lifetime.push_back(lifetime);
            m_StartLifetime.push_back(kLifetime);
            m_Size0.push_back(kSize);
            m_Colour.push_back(kColour);
            m_Seed.push_back(m_Random.Get());
        }
        // The render-time colour and size.
        n = m_Position.size();
        m_RenderColour.resize(n);
        m_RenderSize.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            const float age = (m_StartLifetime[i] - m_Lifetime[i]) / m_StartLifetime[i];
            const uint32_t g = PlainGradient(m_Table, uint32_t((age > 0.0f ? age : 0.0f) * 65535.0f + 0.5f));
            const ColorRGBA32 c = m_Colour[i];
            m_RenderColour[i] =
                ColorRGBA32(uint8_t((((g & 0xFF) + 1) * c.r) >> 8), uint8_t(((((g >> 8) & 0xFF) + 1) * c.g) >> 8),
                            uint8_t(((((g >> 16) & 0xFF) + 1) * c.b) >> 8), uint8_t((((g >> 24) + 1) * c.a) >> 8));
            const float v = m_Size.Evaluate(age);
            m_RenderSize[i] = m_Size0[i] * (v > 0.0f ? v : 0.0f);
        }
    }
    size_t Count() const { return m_Position.size(); }
    float Checksum() const { return m_RenderSize.empty() ? 0.0f : m_RenderSize[0]; }

private:
    void RemoveAt(size_t i)
    {
        const size_t last = m_Position.size() - 1;
        m_Position[i] = m_Position[last];
        m_Velocity[i] = m_Velocity[last];
        m_Animated[i] = m_Animated[last];
        m_Lifetime[i] = m_Lifetime[last];
        m_StartLifetime[i] = m_StartLifetime[last];
        m_Size0[i] = m_Size0[last];
        m_Colour[i] = m_Colour[last];
        m_Seed[i] = m_Seed[last];
        for (auto* a : {&m_Lifetime, &m_StartLifetime, &m_Size0})
            a->pop_back();
        for (auto* a : {&m_Position, &m_Velocity, &m_Animated})
            a->pop_back();
        m_Colour.pop_back();
        m_Seed.pop_back();
    }

    int m_Total;
    Rand m_Random;
    GradientKeyTable m_Table;
    SplitCubicCurve m_Size;
    float m_Accumulator = 0.0f;
    std::vector<Vector3f> m_Position, m_Velocity, m_Animated;
    std::vector<float> m_Lifetime, m_StartLifetime, m_Size0, m_RenderSize;
    std::vector<uint32_t> m_Seed;
    std::vector<ColorRGBA32> m_Colour, m_RenderColour;
};

// The same work split as the engine splits it, one plain loop per system, on
// four threads as a careful hand-written pool would run them: the caller takes
// one part, three threads the others; a frame is announced by a generation
// count that idle threads poll for 50 us (as the engine's workers do) before
// they sleep, and the caller spins until every part is done.
class ThreadedPlainLoop
{
public:
    explicit ThreadedPlainLoop(int parts)
    {
        for (int p = 0; p < parts; ++p)
            m_Parts.emplace_back(new PlainLoop(kTotal / parts, 1234u + uint32_t(p)));
        for (int p = 1; p < parts; ++p)
            m_Threads.emplace_back([this, p] { Work(p); });
    }
    ~ThreadedPlainLoop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
            m_Generation.fetch_add(1);
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    void Frame()
    {
        m_Left.store(int(m_Parts.size()) - 1);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Generation.fetch_add(1);
        }
        if (m_Sleepers.load() > 0)
            m_Wake.notify_all();
        m_Parts[0]->Frame();
        while (m_Left.load(std::memory_order_acquire) != 0)
            CpuPause();
    }
    size_t Count() const
    {
        size_t n = 0;
        for (const auto& part : m_Parts)
            n += part->Count();
        return n;
    }
    float Checksum() const { return m_Parts[0]->Checksum(); }

private:
    static void CpuPause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    void Work(int part)
    {
        // Generation 0 is the construction's: a thread that starts late still
        // takes the first frame.
        uint64_t seen = 0;
        for (;;)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (m_Generation.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < end)
                CpuPause();
            if (m_Generation.load(std::memory_order_acquire) == seen)
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Sleepers.fetch_add(1);
                m_Wake.wait(lock, [&] { return m_Generation.load() != seen; });
                m_Sleepers.fetch_sub(1);
            }
            seen = m_Generation.load();
            if (m_Quit)
                return;
            m_Parts[size_t(part)]->Frame();
            m_Left.fetch_sub(1, std::memory_order_release);
        }
    }

    std::vector<std::unique_ptr<PlainLoop>> m_Parts;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Quit = false;
    alignas(64) std::atomic<uint64_t> m_Generation{0};
    alignas(64) std::atomic<int> m_Left{0};
    alignas(64) std::atomic<int> m_Sleepers{0};
};

double MicrosecondsOf(const std::chrono::steady_clock::time_point& start)
{
    return 1e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `frames` frames of one side, each frame kept.
template<typename Side>
void TimeFrames(Side& side, std::vector<double>& times)
{
    for (int f = 0; f < kFramesPerTurn; ++f)
    {
        const auto start = std::chrono::steady_clock::now();
        side.Frame();
        times.push_back(MicrosecondsOf(start));
    }
}

struct EngineSide
{
    EngineScene& scene;
    JobScheduler* scheduler;
    void Frame() { scene.Frame(scheduler); }
};

// Both warmed up to their steady state, then turns of frames each, the order
// rotating; every frame's time is kept. With workers, a plain loop on as many
// threads over the same split of the work takes its turn too: the figure of
// what the machine gives four threads at the moment.
void RunTurns(benchmark::State& state, int systems, int workers, double target)
{
    std::unique_ptr<JobScheduler> scheduler(new JobScheduler(workers, 8, -1));
    EngineScene engine(systems, kTotal / systems);
    EngineSide ours{engine, scheduler.get()};
    PlainLoop plain;
    std::unique_ptr<ThreadedPlainLoop> threaded(workers > 0 ? new ThreadedPlainLoop(systems) : nullptr);
    for (int f = 0; f < int(2.5f * kLifetime / kDt); ++f)
    {
        ours.Frame();
        plain.Frame();
        if (threaded)
            threaded->Frame();
    }
    std::vector<double> own, anchor, threadedTimes;
    int turn = 0;
    for (auto _ : state)
    {
        const int sides = threaded ? 3 : 2;
        for (int k = 0; k < sides; ++k)
        {
            switch ((turn + k) % sides)
            {
            case 0:
                TimeFrames(ours, own);
                break;
            case 1:
                TimeFrames(plain, anchor);
                break;
            default:
                TimeFrames(*threaded, threadedTimes);
                break;
            }
        }
        ++turn;
        benchmark::DoNotOptimize(engine.Checksum() + plain.Checksum() + (threaded ? threaded->Checksum() : 0.0f));
    }
    SetTurnCounters(state, "engine_us", own, "plain_loop_us", anchor);
    state.counters["particles"] = double(engine.Count());
    state.counters["plain_particles"] = double(plain.Count());
    const double ratio = state.counters["ratio"].value;
    state.SetLabel(Environment());
    std::fprintf(stderr, "%d system(s) on %d worker(s): %.1f us a frame, plain loop %.1f us, ratio %.2f (target %s %.1f), %s\n",
                 systems, workers, Median(own), Median(anchor), ratio, target < 1.0 ? "below" : "at most", target,
                 Environment().c_str());
    if (threaded)
    {
        const double threadedMedian = Median(threadedTimes);
        state.counters["plain_threads_us"] = threadedMedian;
        state.counters["threads_ratio"] = threadedMedian > 0.0 ? Median(own) / threadedMedian : 0.0;
        std::fprintf(stderr, "  plain loop on %d threads: %.1f us (%.2f of the plain loop); engine at %.2f of it\n", systems,
                     threadedMedian, threadedMedian / Median(anchor), Median(own) / threadedMedian);
    }
}

void BM_ParticleFrame_OneSystemNoWorkers(benchmark::State& state) { RunTurns(state, 1, 0, 1.2); }
void BM_ParticleFrame_FourSystemsFourWorkers(benchmark::State& state) { RunTurns(state, 4, 4, 0.5); }

BENCHMARK(BM_ParticleFrame_OneSystemNoWorkers)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrame_FourSystemsFourWorkers)->Iterations(40)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    if (!InitializeEngine())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
