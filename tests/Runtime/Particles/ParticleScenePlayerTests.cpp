// The seeded scene of particle_scene.py played by the player harness at 50
// frames a second with gravity (0, -9.81, 0): every system emits, and with
// NORVA_PARTICLE_DUMP set the particles of frames 1, 25 and 100 (positions in
// simulation space, render sizes, colours and sheet positions) are written
// there for the numpy simulator to compare (test_particle_scene.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"
#include "tests/Runtime/Player/PlayerHarness.h"

namespace
{
const char* const kSystems[] = {"Sparkles", "Hearts", "Bubbles"};

void Dump(FILE* out, int frame, const char* name, ParticleSystem& system)
{
    const ParticleSystemParticles& ps = system.GetParticleData();
    const size_t n = ps.GetParticleCount();
    std::vector<ColorRGBA32> colours(n + 1);
    std::vector<float> sizes(n + 1);
    ParticleRenderArrays arrays;
    arrays.colors = colours.data();
    arrays.sizes = sizes.data();
    arrays.count = n + 1;
    system.EvaluateRenderModules(ps, arrays, 0, n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& p = ps.position[i];
        std::fprintf(out, "%d %s %zu %.9g %.9g %.9g %.9g %u %.9g\n", frame, name, i, p.x, p.y, p.z, sizes[i],
                     colours[i].GetPacked(), arrays.sheetIndices != nullptr ? arrays.sheetIndices[i] : 0.0f);
    }
    if (arrays.sheetIndices != nullptr)
        NORVA_FREE(kMemTempAlloc, arrays.sheetIndices);
}
}

TEST(ParticleScenePlayer, TheSeededSystemsPlayFromTheDataFolder)
{
    std::ifstream in(NORVA_PARTICLE_SCENE_OBJECTS);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    HarnessData data;
    data.extraMainData = text.str();
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start(data));
    GetTimeManager().SetCaptureFramerate(50);
    GravityOnlyPhysics gravity(Vector3f(0.0f, -9.81f, 0.0f));
    IPhysicsSlot().Fill(&gravity);

    ParticleSystem* systems[3] = {};
    for (int s = 0; s < 3; ++s)
    {
        GameObject* gameObject = static_cast<GameObject*>(harness.Find(kSystems[s]));
        ASSERT_NE(gameObject, nullptr) << kSystems[s];
        systems[s] = static_cast<ParticleSystem*>(gameObject->QueryComponentImplementation(kClassParticleSystem));
        ASSERT_NE(systems[s], nullptr);
        EXPECT_TRUE(systems[s]->IsPlaying()) << kSystems[s];
        EXPECT_NE(systems[s]->GetRenderer(), nullptr);
    }
    const char* path = std::getenv("NORVA_PARTICLE_DUMP");
    FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr;
    for (int frame = 1; frame <= 100; ++frame)
    {
        ASSERT_TRUE(harness.Frame(0.02));
        if (out != nullptr && (frame == 1 || frame == 25 || frame == 100))
            for (int s = 0; s < 3; ++s)
                Dump(out, frame, kSystems[s], *systems[s]);
    }
    if (out != nullptr)
        std::fclose(out);
    EXPECT_EQ(GetTimeManager().GetDeltaTime(), 0.02f);
    for (ParticleSystem* system : systems)
        EXPECT_GT(system->GetParticleCount(), 0u);
    // The bounds reached the renderers (the Bubbles are 1.8 units across or more).
    EXPECT_GT(systems[2]->GetRenderer()->GetLocalAABB().m_Extent.x, 0.9f);
    IPhysicsSlot().Clear();
}
