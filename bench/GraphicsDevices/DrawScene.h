// The draw benchmarks' scene, shared by the GLES device benchmarks: a quad of a
// few pixels drawn 10,000 times at changing places.
#pragma once

#include <chrono>
#include <random>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"

struct DrawScene
{
    static const int kDraws = 10000;
    std::vector<Matrix4x4f> worlds;
    Matrix4x4f projection;
    float positions[12] = {0, 0, 0, 0.01f, 0, 0, 0.01f, 0.01f, 0, 0, 0.01f, 0};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

    DrawScene()
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> place(-0.9f, 0.9f);
        for (int i = 0; i < kDraws; ++i)
        {
            Matrix4x4f world;
            world.SetTranslate(Vector3f(place(rng), place(rng), 0.0f));
            worlds.push_back(world);
        }
    }
};

inline double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
