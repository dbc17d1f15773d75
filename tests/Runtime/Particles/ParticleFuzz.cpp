// The particle reads under arbitrary bytes, over a real scene: values a file
// declares are clamped, and no count, speed or length from it decides how much
// memory or time one frame takes.
#include "tests/Runtime/Particles/ParticleFuzz.h"

#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Camera/CameraTestEngine.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tests/Support/SilentLog.h"

namespace
{
// Also the sign that the setup has run: initialization and shutdown both test this pointer. The
// renderer case and the seeds take their particle system from it.
GameObject* g_Scene = nullptr;
GameObject* g_Camera = nullptr;
RecordingGfxDevice* g_Device = nullptr;

// The first byte of an input, modulo 2, picks an entry. The order has to match the sources in
// ParticleFuzzSeeds, or each seed would be read as the other class.
const int kClasses[] = {kClassParticleSystem, kClassParticleSystemRenderer};

// Takes an object just read from arbitrary bytes through a few frames or draws. A particle system
// is simulated and its render modules evaluated, while a renderer draws the scene's own particles.
void Exercise(Object& object)
{
    ShaderChannelBinding channels;
    if (object.GetClassID() == kClassParticleSystem)
    {
        ParticleSystem& system = static_cast<ParticleSystem&>(object);
        system.Play(true);
        // Simulated whether or not it found its game object.
        system.GetState().playing = true;
        system.Emit(50);
        for (int frame = 0; frame < 4; ++frame)
            system.UpdateImmediate(0.05f, false);
        // Counted after the four steps, since they can add and remove particles.
        const size_t n = system.GetParticleCount();
        // One element more than needed, so that the pointers refer to real storage even with no
        // particles left.
        std::vector<ColorRGBA32> colours(n + 1);
        std::vector<float> sizes(n + 1);
        ParticleRenderArrays arrays;
        arrays.colors = colours.data();
        arrays.sizes = sizes.data();
        arrays.count = n + 1;
        system.EvaluateRenderModules(system.GetParticleData(), arrays, 0, n);
        // The sheet positions are allocated during the evaluation when they are needed, and
        // freeing them is left to the caller.
        if (arrays.sheetIndices != nullptr)
            NORVA_FREE(kMemTempAlloc, arrays.sheetIndices);
        system.Clear(true);
        return;
    }
    ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(object);
    renderer.CheckConsistency();
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    // The renderer under test was made on its own, so it borrows the system of the fixed scene.
    ParticleSystem& system = *static_cast<ParticleSystem*>(g_Scene->QueryComponentImplementation(kClassParticleSystem));
    // Each mode is drawn, whatever mode the bytes asked for.
    for (int mode = 0; mode <= 5; ++mode)
    {
        renderer.SetRenderMode(mode);
        renderer.RenderParticles(system, channels, nullptr, system.GetParticleCount());
    }
    // The recording device lives across inputs, so its list would otherwise grow with each one.
    g_Device->calls.clear();
}
}

void FuzzParticlesInitialize()
{
    // A second call does nothing, so the setup may be requested before each input.
    if (g_Scene != nullptr)
        return;
    if (!StartCameraEngine())
        abort();
    SilenceEngineLog();
    g_Device = new RecordingGfxDevice();
    SetGfxDevice(g_Device);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
    g_Camera = CreateGameObject("FuzzCamera", {"Transform", "Camera"});
    GetRenderManager().SetCurrentCamera(static_cast<Camera*>(g_Camera->QueryComponentImplementation(kClassCamera)));
    g_Scene = CreateGameObject("FuzzParticles", {"Transform", "ParticleSystem"});
    ParticleSystem& system = *static_cast<ParticleSystem*>(g_Scene->QueryComponentImplementation(kClassParticleSystem));
    // Gives the renderer case something to draw.
    system.Emit(100);
}

void FuzzParticlesShutdown()
{
    if (g_Scene == nullptr)
        return;
    // Outstanding jobs have to finish before the particles they work on are destroyed.
    ParticleSystem::SyncJobs();
    // The manager lets go of the camera before it is destroyed, and likewise the device is unset
    // before its deletion. Clearing the pointers afterwards allows a new initialization.
    GetRenderManager().SetCurrentCamera(nullptr);
    DestroyObjectHighLevel(g_Scene, true);
    DestroyObjectHighLevel(g_Camera, true);
    SetGfxDevice(nullptr);
    delete g_Device;
    g_Scene = g_Camera = nullptr;
    g_Device = nullptr;
}

void FuzzParticlesOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no class to choose. An input of one byte is valid and reads
    // from an empty block.
    if (size == 0)
        return;
    Object* object = ProduceObject(kClasses[data[0] % 2], 0, kMemBaseObject, kCreateObjectDefault);
    std::vector<uint8_t> bytes(data + 1, data + size);
    // The outcome of the read is not looked at: an object filled only in part goes through the
    // same steps.
    DeserializeObjectFromBytes(*object, bytes, 0);
    object->AwakeFromLoad(kDidLoadFromDisk);
    Exercise(*object);
    // The bytes written are dropped. The point is that the object can still be serialized after it
    // was exercised.
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*object, written, 0);
    DestroyObjectHighLevel(object, true);
}

std::vector<std::vector<uint8_t>> ParticleFuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // Needs FuzzParticlesInitialize to have run. The changes below are made to the shared scene
    // system and stay in place.
    ParticleSystem& system = *static_cast<ParticleSystem*>(g_Scene->QueryComponentImplementation(kClassParticleSystem));
    // Every module on, so that their fields are where mutations land.
    for (ParticleSystemModule* module : std::initializer_list<ParticleSystemModule*>{
             system.m_SizeModule.get(), system.m_RotationModule.get(), system.m_ColorModule.get(), system.m_UVModule.get(),
             system.m_VelocityModule.get(), system.m_ForceModule.get(), system.m_ExternalForcesModule.get(),
             system.m_ClampVelocityModule.get(), system.m_SizeBySpeedModule.get(), system.m_RotationBySpeedModule.get(),
             system.m_ColorBySpeedModule.get()})
        module->enabled = true;
    system.m_EmissionModule.m_BurstCount = 2;
    Object* sources[] = {&system, system.GetRenderer()};
    for (uint8_t selector = 0; selector < 2; ++selector)
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*sources[selector], bytes, 0);
        // Puts the class selector in front, where FuzzParticlesOneInput takes it off again.
        bytes.insert(bytes.begin(), selector);
        seeds.push_back(bytes);
    }
    return seeds;
}
