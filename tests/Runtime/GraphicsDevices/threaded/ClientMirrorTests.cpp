// What the client answers from its own record, and what reaches the real
// device, for the state, texture, surface, geometry and frame families.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/threaded/ClientGPUSkinningInfo.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "tests/Runtime/GraphicsDevices/threaded/ClientDeviceFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
using GfxThreadedMirrors = ClientDeviceTest;

// A program that has a kind and does nothing when applied, enough for tests of what the client
// derives from the kind.
class KindProgram : public GpuProgram
{
public:
    explicit KindProgram(int kind) { m_ProgramType = kind; }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};
}

TEST_F(GfxThreadedMirrors, TransformsAreAnsweredFromTheClient)
{
    Start(kThreadedClient.flags);
    Matrix4x4f world, view;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    // Set before the view on purpose: the view change that follows discards it.
    client->SetWorldMatrix(world);
    client->SetViewMatrix(view);
    // A view change resets the world matrix.
    EXPECT_TRUE(client->GetWorldMatrix().IsIdentity(1e-6f));
    Matrix4x4f worldView;
    client->GetWorldViewMatrix(worldView);
    // With the world matrix back at identity, the product is the view matrix itself, compared over
    // its 64 bytes (16 floats).
    EXPECT_EQ(std::memcmp(worldView.GetPtr(), view.GetPtr(), 64), 0);
    client->SetWorldMatrix(world);
    // View times world, in this order: the translations combine to (1, 2, -2).
    Matrix4x4f expected = view;
    expected *= world;
    client->GetWorldViewMatrix(worldView);
    EXPECT_EQ(std::memcmp(worldView.GetPtr(), expected.GetPtr(), 64), 0);
    // The real device runs on a worker thread, so its state may be read after this wait.
    Sync();
    // The two explicit calls arrive. The reset caused by the view change is not sent as a world
    // matrix of its own.
    EXPECT_EQ(real->Count("SetWorldMatrix"), 2);
    EXPECT_EQ(std::memcmp(real->GetWorldMatrix().GetPtr(), world.GetPtr(), 64), 0);
}

TEST_F(GfxThreadedMirrors, RepeatedInvertProjectionWritesNothing)
{
    Start(kThreadedClient.flags);
    client->SetInvertProjectionMatrix(false);
    client->SetInvertProjectionMatrix(true);
    client->SetInvertProjectionMatrix(true);
    // Answered from the client's own copy, before the worker needs to have run anything.
    EXPECT_TRUE(client->GetInvertProjectionMatrix());
    Sync();
    EXPECT_TRUE(real->GetInvertProjectionMatrix());
}

TEST_F(GfxThreadedMirrors, LightsPast7AreIgnoredAndDisablingZeroesTheRest)
{
    Start(kThreadedClient.flags);
    GfxVertexLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    for (int i = 0; i < 8; ++i)
        client->SetLight(i, light);
    // Slots 0 to 7 exist. This ninth call is dropped on the client, which is why the real device
    // counts 8 calls below.
    client->SetLight(8, light);
    // Clears slots 3 to 7 and keeps 0 to 2, so the loop expects a red value of 1 for i below 3 and
    // 0 from there on.
    client->DisableLights(3);
    const BuiltinShaderParamValues& values = client->GetBuiltinParamValues();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(values.GetVector(kShaderVecLight0Diffuse + i).x, i < 3 ? 1.0f : 0.0f) << i;
    Sync();
    EXPECT_EQ(real->Count("SetLight"), 8);
    EXPECT_EQ(real->Count("DisableLights"), 1);
}

TEST_F(GfxThreadedMirrors, FogOffsetsOfARecording)
{
    Start(kThreadedClient.flags);
    ASSERT_TRUE(client->BeginRecording());
    client->DisableFog();
    // While recording, disabled fog is marked by the negative value -2, which cannot be mistaken
    // for an offset into the stream.
    EXPECT_EQ(client->GetCurrentContext().fogParamsOffset, -2);
    GfxFogParams fog;
    fog.mode = kFogExp;
    client->EnableFog(fog);
    // Enabling fog writes its parameters into the recording and keeps their position: a positive
    // multiple of 4.
    const int32_t offset = client->GetCurrentContext().fogParamsOffset;
    EXPECT_GT(offset, 0);
    EXPECT_EQ(offset % 4, 0);
    int32_t mode = -1;
    // The mode is the first value of the stored parameters. It has to be read before EndRecording,
    // while the recording is still the current stream.
    std::memcpy(&mode, client->GetCurrentStream().GetBuffer() + offset, 4);
    EXPECT_EQ(mode, kFogExp);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list));
    // The list belongs to the caller after EndRecording, so the test gives up its reference.
    list->Release();
}

TEST_F(GfxThreadedMirrors, TexGenMasksFollowTransformsAndCombiners)
{
    Start(kThreadedClient.flags);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The third argument is the kind of coordinate generation. Kind 3 needs positions and sets bit
    // 2 of the position mask for unit 2.
    client->SetTextureTransform(2, 2, 3, true, identity);
    EXPECT_EQ(client->GetTexGenPositionMask(), 1u << 2);
    EXPECT_EQ(client->GetTexGenNormalMask(), 0u);
    EXPECT_TRUE(client->IsPositionRequiredForTexGenUnit(2));
    // The same unit changes to kind 4, which needs normals: its bit has to leave the position mask
    // as well as enter the normal mask.
    client->SetTextureTransform(2, 2, 4, true, identity);
    EXPECT_EQ(client->GetTexGenPositionMask(), 0u);
    EXPECT_EQ(client->GetTexGenNormalMask(), 1u << 2);
    // Leaves a generating unit beyond the three stages below, to show that setting the combiners
    // clears it.
    client->SetTextureTransform(5, 2, 2, true, identity);

    // Three stages whose textures generate sphere-map (1), object (2) and no coordinates.
    Tintscript::PropertySheet sheet;
    TextureCombinerStage stages[3];
    const int texGens[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
    {
        // Each stage looks its texture up in the sheet by this name, so the sheet gets an entry
        // under the same number before the combiners are made.
        stages[i].textureNameID = 900 + i;
        sheet.SetTextureFromHandle(stages[i].textureNameID, 7, 1, 1, 1, 1, 1, 1);
        sheet.GetTexEnv(stages[i].textureNameID)->SetTexGen(texGens[i]);
    }
    TextureCombiners* combiners = client->CreateTextureCombiners(3, stages, &sheet);
    ASSERT_NE(combiners, nullptr);
    client->SetTextureCombiners(combiners, &sheet);
    // Units 3 and up are cleared, 0 to 2 follow the stages.
    EXPECT_EQ(client->GetTexGenPositionMask(), 1u << 1);
    // Stage 0 generates sphere-map coordinates, which need normals; stage 1 uses object
    // coordinates and needs positions; stage 2 sets neither bit.
    EXPECT_EQ(client->GetTexGenNormalMask(), 1u << 0);
    EXPECT_TRUE(client->IsPositionRequiredForTexGen());
    EXPECT_TRUE(client->IsNormalRequiredForTexGen());

    // A vertex program makes every texgen query false.
    KindProgram program(kShaderVertex);
    ProgramKindEntry entry;
    entry.program = &program;
    // One slot per shader type, the empty ones null. A null slot means that no program of that
    // type is active.
    ProgramKindEntry* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = &entry;
    client->SetShadersMainThread(programs, nullptr);
    EXPECT_TRUE(client->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(client->IsShaderActive(kShaderFragment));
    // Units 1 and 0 still have their bits from the combiners, so these answers become false
    // through the vertex program alone.
    EXPECT_FALSE(client->IsPositionRequiredForTexGenUnit(1));
    EXPECT_FALSE(client->IsNormalRequiredForTexGenUnit(0));
    EXPECT_FALSE(client->IsPositionRequiredForTexGen());
    EXPECT_FALSE(client->IsNormalRequiredForTexGen());
    // The handle is taken by reference and set to null, so it cannot be used again by mistake.
    client->DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);
    Sync();
    EXPECT_EQ(real->Count("SetTextureCombiners"), 1);
}

TEST_F(GfxThreadedMirrors, AProgramOfKind6ServesVertexAndFragment)
{
    Start(kThreadedClient.flags);
    KindProgram program(6);
    ProgramKindEntry entry;
    entry.program = &program;
    ProgramKindEntry* programs[kShaderTypeCount] = {};
    // Placed in the vertex slot alone; the client must read the program's kind to see that it
    // covers the fragment stage too.
    programs[kShaderVertex] = &entry;
    client->SetShadersMainThread(programs, nullptr);
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        EXPECT_EQ(client->IsShaderActive(ShaderType(kind)), kind == 1 || kind == 2) << kind;
}

TEST_F(GfxThreadedMirrors, TargetSizesAreCheckedAndNullTargetsBindTheBackBuffer)
{
    // Without a worker thread the commands have run by the time each call returns, so the real
    // device is inspected without Sync.
    Start(kNonThreadedClient.flags);
    RenderSurfaceHandle color = client->CreateRenderColorSurface(client->CreateTextureID(), 256, 256, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(client->CreateTextureID(), 512, 512, 1, 2, 2, 0);
    {
        // Two identical calls give two messages, so the size check runs on each call, even when
        // the targets repeat.
        LogCapture log;
        client->SetRenderTargets(1, &color, depth, 0, 0);
        client->SetRenderTargets(1, &color, depth, 0, 0);
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_TRUE(log.Contains("Dimensions of color surface does not match dimensions of depth surface"));
    }
    // The mismatch is reported but does not block the call: the real device has the colour surface
    // bound.
    EXPECT_EQ(real->GetActiveRenderColorSurface(0), static_cast<ClientDeviceRenderSurface*>(color)->realSurface);
    // A null colour entry and a null depth handle both stand for the back buffer.
    RenderSurfaceHandle none = nullptr;
    client->SetRenderTargets(1, &none, nullptr, 0, 0);
    EXPECT_EQ(real->GetActiveRenderColorSurface(0), real->GetBackBufferColorSurface());
    EXPECT_EQ(real->GetActiveRenderDepthSurface(), real->GetBackBufferDepthSurface());
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    // Destroying a surface clears the caller's handle.
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(real->Count("DestroyRenderSurface"), 2);
}

TEST_F(GfxThreadedMirrors, RestoreTrackingMarksWhatEachSurfaceHolds)
{
    Start(kThreadedClient.flags);
    client->SetSurfaceRestoreTracking(true);
    RenderSurfaceHandle first = client->CreateRenderColorSurface(client->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle second = client->CreateRenderColorSurface(client->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
    // The restore state is kept in the client's surface object, so it can be read at once without
    // waiting for the worker.
    auto state = [](RenderSurfaceHandle s) { return static_cast<ClientDeviceRenderSurface*>(s)->restoreState; };
    client->SetRenderTargets(1, &first, nullptr, 0, 0);
    const float black[4] = {0, 0, 0, 1};
    client->Clear(kGfxClearColor, black, 1.0f, 0);
    EXPECT_EQ(state(first), kSurfaceRestoreCleared);
    // An empty immediate batch is enough to count as rendering and moves the surface from cleared
    // to rendered.
    client->ImmediateBegin(kPrimitiveTriangles);
    client->ImmediateEnd();
    EXPECT_EQ(state(first), kSurfaceRestoreRendered);
    // Binding another target changes the state of the surface left behind, while the new one
    // starts with nothing to restore.
    client->SetRenderTargets(1, &second, nullptr, 0, 0);
    EXPECT_EQ(state(first), kSurfaceRestoreSwitchedAway);
    EXPECT_EQ(state(second), kSurfaceRestoreNone);
    // Announcing that a restore is expected takes the mark off the first surface.
    client->MarkSurfaceRestoreExpected(first);
    EXPECT_EQ(state(first), kSurfaceRestoreNone);
    client->DestroyRenderSurface(first);
    client->DestroyRenderSurface(second);
}

TEST_F(GfxThreadedMirrors, DefaultRenderTextureFormatsOfGLES3AndMetal)
{
    for (int renderer : {int(kGfxRendererOpenGLES30), int(kGfxRendererMetal)})
    {
        // MakeReal passes this value to the recording device, so it must be set before the client
        // is created. TearDown puts the default back.
        s_Renderer = renderer;
        RegisterRealGfxDeviceFactory(renderer, &MakeReal);
        // Made directly because Start is fixed to the GLES 2 renderer.
        GfxDevice* device = CreateClientGfxDevice(renderer, kGfxClientThreaded, 0, nullptr);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetDefaultRTFormat(), 0);
        EXPECT_EQ(device->GetDefaultHDRRTFormat(), 2);
        // The global device must not go on pointing to an object that is about to be deleted.
        if (IsGfxDevice() && &GetGfxDeviceRaw() == device)
            SetGfxDevice(nullptr);
        delete device;
        // TearDown removes just the GLES 2 factory, so the one registered here is removed in the
        // loop.
        RegisterRealGfxDeviceFactory(renderer, nullptr);
    }
}

TEST_F(GfxThreadedMirrors, CallsThatHaveNothingToDoWriteNothing)
{
    Start(kThreadedClient.flags);
    // No frame was begun, so there is none to end.
    client->EndFrame();
    client->DestroyComputeBuffer(0);
    client->DispatchComputeProgram(nullptr, 1, 1, 1);
    // These two deletions take their handles by reference, so the null values need variables of
    // their own.
    TextureCombiners* none = nullptr;
    client->DeleteTextureCombiners(none);
    RenderSurfaceHandle noSurface = nullptr;
    client->DestroyRenderSurface(noSurface);
    Sync();
    // The wait itself reaches the real device as FinishRendering, which RealNames filters out
    // before the comparison.
    EXPECT_TRUE(RealNames().empty());
}

TEST_F(GfxThreadedMirrors, ComputeObjectsReachTheRealDevice)
{
    for (const ClientMode& mode : {kThreadedClient, kNonThreadedClient})
    {
        SCOPED_TRACE(mode.name);
        Start(mode.flags);
        const uint32_t sizes[2] = {16, 32};
        ComputeBufferID buffers[2] = {};
        // The client gives out the IDs itself: they are valid at once, nonzero and distinct.
        client->CreateComputeConstantBuffers(2, sizes, buffers);
        EXPECT_NE(buffers[0], 0);
        EXPECT_NE(buffers[0], buffers[1]);
        // 48 bytes hold both buffers: 16 at offset 0 and 32 at offset 16.
        const uint8_t data[48] = {};
        const uint32_t offsets[2] = {0, 16};
        const int binds[2] = {0, 1};
        client->UpdateComputeConstantBuffers(2, buffers, 3, sizeof(data), data, sizes, offsets, binds);
        client->DestroyComputeConstantBuffers(2, buffers);
        client->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
        Sync();
        // The recording device notes no names for the constant buffer calls, so the draw written
        // after them is the sole entry. Its arrival shows that the commands before it were read
        // with the right sizes.
        EXPECT_EQ(RealNames(), (std::vector<std::string>{"DrawNullGeometry"}));
        // The client must be gone before the next mode starts, since Start replaces the pointer
        // without deleting what it held.
        Stop();
    }
}

TEST_F(GfxThreadedMirrors, SkinningRecordsWithTheirOwnOutputStayOnTheCallingThread)
{
    // In this mode no worker thread exists, so the output checked below without a Sync must have
    // been written by the calling thread.
    Start(kSteppedClient.flags);
    VBO* vbo = client->CreateVBO();
    float source[3] = {1, 2, 3};
    float output[3] = {};
    SkinMeshInfo info;
    info.inVertices = source;
    info.vertexCount = 1;
    // With zero bones the vertex is copied as it is, so the output equals the source even though
    // no bones are given.
    info.bonesPerVertex = 0;
    // An output pointer of its own is what keeps the record away from the command stream.
    info.outVertices = output;
    client->BeginSkinning(1);
    EXPECT_TRUE(client->SkinMesh(info, nullptr));
    client->EndSkinning();
    EXPECT_EQ(output[0], 1.0f);
    EXPECT_EQ(output[2], 3.0f);
    client->DeleteVBO(vbo);
}

TEST_F(GfxThreadedMirrors, GPUSkinningObjectsAreProxiesOfTheRealOnes)
{
    Start(kThreadedClient.flags);
    // The real device has no skinning yet, and the client passes on its null instead of making a
    // proxy around nothing.
    EXPECT_EQ(client->CreateGPUSkinningInfo(), nullptr);

    class RealSkinning : public GPUSkinningInfo
    {
    public:
        RealSkinning() { m_BonesPerVertex = 2; }
        void UpdateSourceData(const void*, const void*, bool) override {}
        void UpdateBonePoses(int, const Matrix4x4f*) override {}
        void Skin(bool) override {}
    };
    // The lambda captures nothing, so it converts to the plain function pointer that the recording
    // device holds.
    real->gpuSkinning = [] { return static_cast<GPUSkinningInfo*>(new RealSkinning()); };
    GPUSkinningInfo* info = client->CreateGPUSkinningInfo();
    ASSERT_NE(info, nullptr);
    // The real object's value, not the proxy's 4.
    EXPECT_EQ(info->GetBonesPerVertex(), 2);
    info->SetVertexCount(12);
    // Read without a Sync: the setter reaches the real object directly as well as the proxy.
    EXPECT_EQ(static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo()->GetVertexCount(), 12);
    EXPECT_EQ(info->GetVertexCount(), 12);

    // The destination reaches the real object with the next skinning command.
    VBO* first = client->CreateVBO();
    VBO* second = client->CreateVBO();
    info->SetDestVBO(first);
    client->SkinOnGPU(info, true);
    // Changed before the queued command has necessarily run. The command must carry the
    // destination it was given, so the first buffer is expected after the wait.
    info->SetDestVBO(second);
    Sync();
    // The client's buffer is a wrapper; its holder cell contains the real buffer that the worker
    // made, which is what the real device sees.
    EXPECT_EQ(real->skinnedInto, static_cast<ThreadedVBO*>(first)->GetHolderCell()->vbo);
    EXPECT_EQ(static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo()->GetDestVBO(), real->skinnedInto);
    // The second destination takes effect with this command, with no other call needed to send it.
    client->SkinOnGPU(info, true);
    Sync();
    EXPECT_EQ(real->skinnedInto, static_cast<ThreadedVBO*>(second)->GetHolderCell()->vbo);

    // The source data is the caller's until the worker has passed it on.
    float vertices[3] = {};
    client->UpdateSkinSourceData(info, vertices, nullptr, false);
    // The check has no Sync before it, so the call must have waited for the worker. The pointer is
    // the caller's own, which shows that the data was not copied on the way.
    EXPECT_EQ(real->sourceVertices, vertices);
    // The object is deleted before the buffers it refers to; the real deletion is counted after
    // the wait.
    client->DeleteGPUSkinningInfo(info);
    client->DeleteVBO(first);
    client->DeleteVBO(second);
    Sync();
    EXPECT_EQ(real->Count("DeleteGPUSkinningInfo"), 1);
}
