// Fixed-function scenes drawn by the OpenGL ES 2.0 device on Mesa llvmpipe and
// read back: a lit, fogged, textured quad through each draw path, alpha tests
// and generated texture coordinates, compared with colours computed from the scene.
#include <gtest/gtest.h>

#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Runtime/GraphicsDevices/gles/GLESScenes.h"

// Draws a small scene through the mesh, streaming and immediate paths and judges the pixels in two
// ways. ExpectSceneQuadrants holds them against the colours expected from the scene's options, and
// plain equality holds one path against another. Options are fixed when a scene is made, so tests
// that vary them build a new scene each round.
TEST_F(GLES20Test, LitFoggedTexturedQuadReadsBackTheComputedColoursOnEveryPath)
{
    GLESScene scene(*device);
    for (GLESScenePath path : {kScenePathMeshBuffer, kScenePathDynamicBuffer, kScenePathImmediate})
    {
        SCOPED_TRACE(path);
        scene.Draw(path);
        ExpectSceneQuadrants(scene, scene.ReadBack(), 2);
    }
}

TEST_F(GLES20Test, ThePathsDrawTheSamePixelsFromClientArrays)
{
    GLESScene scene(*device);
    scene.Draw(kScenePathMeshBuffer);
    const std::vector<uint8_t> reference = scene.ReadBack();
    // Equality is exact here, so the paths must agree in every byte and not just come close to the
    // expected colours.
    for (GLESScenePath path : {kScenePathDynamicBuffer, kScenePathImmediate})
    {
        scene.Draw(path);
        EXPECT_EQ(scene.ReadBack(), reference) << path;
    }
}

TEST_F(GLES20Test, ThePathsDrawTheSamePixelsFromBufferObjects)
{
    // Before the streaming buffer exists: it is made with rings of GL buffers.
    ScopedCapability noClientArrays(&GfxCapabilitiesGLES::useClientVertexArrays, false);
    ScopedCapability noClientIndices(&GfxCapabilitiesGLES::useClientIndexArrays, false);
    // The first GetDynamicVBO call makes the buffer, so it comes after the overrides. Without
    // rings the test would repeat the client-array case.
    ASSERT_TRUE(static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO()).HasRings());
    GLESScene scene(*device);
    scene.Draw(kScenePathMeshBuffer);
    const std::vector<uint8_t> reference = scene.ReadBack();
    ExpectSceneQuadrants(scene, reference, 2);
    for (GLESScenePath path : {kScenePathDynamicBuffer, kScenePathImmediate})
    {
        scene.Draw(path);
        EXPECT_EQ(scene.ReadBack(), reference) << path;
    }
}

TEST_F(GLES20Test, AlphaTestDiscardsByTheComparedFunction)
{
    for (int function : {1, 2, 5, 7, 8})
    {
        SCOPED_TRACE(function);
        GLESSceneOptions options;
        // Lighting and fog stay off, so the rounds differ in the compare function alone.
        options.lighting = false;
        options.fog = false;
        options.alphaTest = function;
        GLESScene scene(*device, options);
        scene.Draw(kScenePathMeshBuffer);
        ExpectSceneQuadrants(scene, scene.ReadBack(), 2);
    }
}

TEST_F(GLES20Test, GeneratedTextureCoordinatesReplaceTheMeshOnes)
{
    for (int texGen : {1, 2, 3})
    {
        SCOPED_TRACE(texGen);
        GLESSceneOptions options;
        // Without lighting and fog, a wrong coordinate shows directly as a wrong texture colour.
        options.lighting = false;
        options.fog = false;
        options.texGen = texGen;
        GLESScene scene(*device, options);
        scene.Draw(kScenePathMeshBuffer);
        ExpectSceneQuadrants(scene, scene.ReadBack(), 2);
    }
}
