// Events through the input event queue (push a frame's events, pop them all)
// against std::deque push/pop of the same records. Report the ratio.
#include <benchmark/benchmark.h>

#include <deque>
#include "Runtime/Input/InputEvent.h"

namespace
{
InputEvent MakeEvent(int i)
{
    InputEvent event;
    event.type = i % 4;
    event.mousePosition = Vector2f((float)i, (float)(i * 2));
    event.pressure = 1.0f;
    event.clickCount = 1;
    return event;
}

void BM_InputEventQueue(benchmark::State& state)
{
    const int count = (int)state.range(0);
    InputEventQueue& queue = GetInputEventQueue();
    queue.Clear();
    InputEvent event = MakeEvent(7);
    InputEvent out;
    for (auto _ : state)
    {
        for (int i = 0; i < count; i++)
            queue.Push(event);
        while (queue.Pop(out))
            benchmark::DoNotOptimize(out.type);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The same records in a plain deque, copied in and out the same way.
void BM_StdDequeBaseline(benchmark::State& state)
{
    const int count = (int)state.range(0);
    std::deque<InputEvent> queue;
    InputEvent event = MakeEvent(7);
    InputEvent out;
    for (auto _ : state)
    {
        for (int i = 0; i < count; i++)
            queue.push_back(event);
        while (!queue.empty())
        {
            out = queue.front();
            queue.pop_front();
            benchmark::DoNotOptimize(out.type);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
}

BENCHMARK(BM_InputEventQueue)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(BM_StdDequeBaseline)->Arg(4)->Arg(64)->Arg(1024);

BENCHMARK_MAIN();
