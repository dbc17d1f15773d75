// A skinned mesh renderer on the OpenGL ES 3.0 device (Mesa llvmpipe,
// headless): the frame's skinning pass deforms the bent two-bone cylinder by
// transform feedback when GPU skinning is on and on worker jobs when it is
// off; both buffers, read back, match the numpy reference and each other.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "tests/Runtime/Filters/Mesh/BentCylinderTest.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

using namespace SkinnedCylinder;

namespace
{
// Skins one bent cylinder twice through the renderer's frame pass, with gpuSkinning on and then
// off, and compares each result with the reference and with the other. SetUp starts the device
// host, the job scheduler and a PlayerSettings object placed in the manager context, through which
// the test switches the skinning path. TearDown undoes these in reverse order. SkinAndReadBack
// returns six floats per vertex, position then normal, and ExpectSameSkin relies on that layout.
class SkinnedMeshRendererGLES3Test : public BentCylinderTest
{
protected:
    void SetUp() override
    {
        // Copied before the host starts, so that TearDown can put the shared capabilities back for
        // later tests.
        saved = GetGLESCapabilities();
        if (!host.Start(3, 64, 64))
            GTEST_SKIP() << "no GLES 3 context: " << (host.context ? host.context->Error() : "");
        CreateJobScheduler();
        previousSettings = GetManagerFromContext(kPlayerSettings);
        settings = static_cast<PlayerSettings*>(ProduceObject(kClassPlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kPlayerSettings, settings);
        ASSERT_TRUE(MakeBentCylinder());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp has skipped. settings is assigned after the
        // skip, so null here means that no scheduler or manager was set up.
        if (settings == nullptr)
            return;
        // The renderer frees its device objects while the device is there.
        CameraTest::TearDown();
        // The context gets its earlier manager back before the settings object is destroyed;
        // otherwise it would hold a dangling pointer.
        SetManagerInContext(kPlayerSettings, previousSettings);
        DestroyObject(settings);
        DestroyJobScheduler();
        host.Stop();
        GetGLESCapabilities() = saved;
    }

    // The frame's skinning pass, then positions and normals read back from the
    // renderer's buffer.
    std::vector<float> SkinAndReadBack()
    {
        // Visibility puts the renderer in the list that the skinning pass works through. Leaving
        // it again afterwards lets the next call start from the same state.
        renderer->BecameVisible();
        SkinnedMeshRenderer::SkinAllRenderers();
        renderer->BecameInvisible();
        std::vector<float> out;
        GLES3VBO* vbo = static_cast<GLES3VBO*>(renderer->GetVBO());
        if (vbo == nullptr)
            return out;
        // The stride comes from the buffer, since a vertex may take more than the 24 bytes read
        // from it here.
        const int stride = vbo->GetStreamStride(0);
        std::vector<uint8_t> bytes(size_t(stride) * kVertexCount);
        // Waits for the GL to complete the commands issued so far, transform feedback included,
        // before the buffer is mapped.
        glFinish();
        // The copy-read target serves for the mapping, so the array and transform-feedback
        // bindings stay as the renderer left them.
        glBindBuffer(GL_COPY_READ_BUFFER, vbo->GetStreamBuffer(0)->GetName());
        const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes.size()), GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(bytes.data(), mapped, bytes.size());
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        // An empty result, here as for a missing buffer, fails the size check in ExpectSameSkin
        // instead of passing zeros off as skinned data.
        if (mapped == nullptr)
            return out;
        for (int v = 0; v < kVertexCount; ++v)
        {
            float vertex[6];
            std::memcpy(vertex, &bytes[size_t(v) * stride], sizeof(vertex));
            out.insert(out.end(), vertex, vertex + 6);
        }
        return out;
    }

    // Normals compared as directions: the shader writes them normalised.
    static void ExpectSameSkin(const std::vector<float>& out, const float (*positions)[3], const float (*normals)[3])
    {
        // Stops this function before it indexes past a short result; the calling test still goes
        // on.
        ASSERT_EQ(out.size(), size_t(kVertexCount) * 6);
        for (int v = 0; v < kVertexCount; ++v)
        {
            const float* n = normals[v];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const float* m = &out[size_t(v) * 6 + 3];
            // Both sides are divided by their own length, so a reference normal (0, 0, 2) matches
            // an output of (0, 0, 1).
            const float outLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(out[size_t(v) * 6 + k], positions[v][k], 1e-5f) << "vertex " << v;
                EXPECT_NEAR(m[k] / outLength, n[k] / length, 1e-5f) << "vertex " << v;
            }
        }
    }

    GLESDeviceHost host;
    GfxCapabilitiesGLES saved;
    Object* previousSettings = nullptr;
    PlayerSettings* settings = nullptr;
};
}

TEST_F(SkinnedMeshRendererGLES3Test, TransformFeedbackAndWorkerSkinningMatchTheReferenceAndEachOther)
{
    // Only the transform-feedback pass counts a draw call.
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    // The counter is read as a baseline, so draws made earlier in the frame don't matter: the GPU
    // pass must raise it by one and the worker pass must leave it there.
    const int draws = stats.GetCounter(GfxDeviceStats::kDrawCalls);
    settings->gpuSkinning = true;
    const std::vector<float> gpu = SkinAndReadBack();
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kDrawCalls), draws + 1);
    ExpectSameSkin(gpu, kSkinnedPositions, kSkinnedNormals);

    settings->gpuSkinning = false;
    const std::vector<float> cpu = SkinAndReadBack();
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kDrawCalls), draws + 1);
    ExpectSameSkin(cpu, kSkinnedPositions, kSkinnedNormals);

    ASSERT_EQ(cpu.size(), gpu.size());
    float cpuPositions[kVertexCount][3];
    float cpuNormals[kVertexCount][3];
    for (int v = 0; v < kVertexCount; ++v)
        for (int k = 0; k < 3; ++k)
        {
            // Splits the interleaved floats into the array form ExpectSameSkin takes, so the
            // worker result can stand as the reference. The y of vertex 2's normal, for example,
            // is float 2 * 6 + 3 + 1 = 16.
            cpuPositions[v][k] = cpu[size_t(v) * 6 + k];
            cpuNormals[v][k] = cpu[size_t(v) * 6 + 3 + k];
        }
    ExpectSameSkin(gpu, cpuPositions, cpuNormals);
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
}
