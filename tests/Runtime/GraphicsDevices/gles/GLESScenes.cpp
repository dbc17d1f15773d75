// The fixed-function test scenes and their expected colours.
#include "tests/Runtime/GraphicsDevices/gles/GLESScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// 2 x 2 texels, bottom row first: red, green / blue, white at half alpha.
const uint8_t kTexels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
// The colour components differ from each other, so swapped channels change the result. Blue is at
// full strength, which leaves the lit blue as the sum of the plain light terms.
const uint8_t kVertexColor[4] = {128, 192, 255, 255};
const float kEmission[4] = {0.05f, 0.05f, 0.05f, 1.0f};
const float kAmbientLight[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const float kLightColor[3] = {0.5f, 0.5f, 0.5f};
// Points away from the light: the direction towards it is (0, 0.6, 0.8).
const float kLightDirection[3] = {0.0f, -0.6f, -0.8f};
const float kFogColor[4] = {0.2f, 0.4f, 0.6f, 1.0f};
// These are clip-space depths rather than eye distances: ExpectedColor compares them with the
// quad's z after projection, not with its five units from the eye.
const float kFogStart = -0.5f, kFogEnd = 0.5f;

// Modulate: texture colour times the previous stage's, scale 1, rgba.
const uint32_t kModulateTexturePrevious = (1u << 24) | (1u << 16) | (1u << 8) | 0u;

// The stage's texture property.
int SceneTextureProperty()
{
    // The name is looked up once, on the first call. The combiner stage and both property sheets
    // must use this same id, because that is how the stage finds its texture in whichever sheet is
    // bound.
    static const int property = GetFastPropertyNameID("_GLESSceneTex");
    return property;
}

// One vertex as the mesh buffer and the streaming chunk receive it. The field order and sizes are
// repeated as byte offsets in DrawMeshBuffer, so change both together.
struct SceneVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};
// 12 bytes of position, 12 of normal, 4 of colour and 8 of coordinates, without padding.
// DrawDynamicBuffer copies the array as raw bytes and relies on this.
static_assert(sizeof(SceneVertex) == 36, "interleaved in channel order");

// The corners run counter-clockwise round the unit square and serve as both positions and texture
// coordinates. Their perimeter order also lets DrawThroughRenderTexture send them directly as one
// quad.
const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

// The CPU copy of the alpha test, numbered as in GLESSceneOptions::alphaTest. With the default
// reference 0.6, function 5 keeps the texels of alpha 1 and rejects the white one, whose alpha is
// 128/255, about 0.5; function 2 does the reverse.
bool AlphaPasses(int function, float alpha, float reference)
{
    switch (function)
    {
    case 1:
        return false;
    case 2:
        return alpha < reference;
    case 3:
        return alpha == reference;
    case 4:
        return alpha <= reference;
    case 5:
        return alpha > reference;
    case 6:
        return alpha != reference;
    case 7:
        return alpha >= reference;
    default:
        return true;
    }
}
}

// Creates the texture and combiners that each draw of this scene reuses. The device is held by
// reference and is used again in the destructor, so it must outlive the scene.
GLESScene::GLESScene(GfxDevice& device, const GLESSceneOptions& options)
    : m_Device(device)
    , m_Options(options)
    , m_Texture(device.CreateTextureID())
    , m_Combiners(nullptr)
{
    m_Channels.Bind(kShaderChannelVertex, 1);
    m_Channels.Bind(kShaderChannelColor, 2);
    m_Channels.Bind(kShaderChannelNormal, 3);
    m_Channels.Bind(kShaderChannelTexCoord0, 5);
    m_Device.UploadTexture2D(m_Texture, 2, &kTexels[0][0], int(sizeof(kTexels)), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    m_Device.SetTextureParams(m_Texture, 2, 0, 1, 1, false, 0);
    // The stage must be filled in before CreateTextureCombiners is given its address. It is a
    // member, so that address stays valid for as long as the scene exists.
    m_Stage.textureNameID = SceneTextureProperty();
    m_Stage.colorCombiner = kModulateTexturePrevious;
    m_Stage.alphaCombiner = kModulateTexturePrevious;
    m_Combiners = m_Device.CreateTextureCombiners(1, &m_Stage, nullptr);
    // The quad spans eye x and y from -0.5 to 0.5, five units in front of the eye.
    m_Projection.SetOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 10.0f);
    m_World.SetTranslate(Vector3f(-0.5f, -0.5f, -5.0f));
}

GLESScene::~GLESScene()
{
    m_Device.DeleteTextureCombiners(m_Combiners);
    m_Device.DeleteTexture(m_Texture);
}

// Sets the whole state again for every draw, since several scenes may share a device and
// DrawThroughRenderTexture leaves other matrices, lighting, fog and textures behind.
void GLESScene::SetStates()
{
    m_Device.SetViewport(0, 0, kWidth, kHeight);
    GfxBlendState blend;
    // Option 0 means no test and is sent as 8, the function that passes everything; ExpectedColor
    // skips its own test for 0 to match.
    blend.alphaTest = uint8_t(m_Options.alphaTest == 0 ? 8 : m_Options.alphaTest);
    m_Device.SetBlendState(m_Device.CreateBlendState(blend), m_Options.alphaReference);
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    m_Device.SetDepthState(m_Device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = 0;
    m_Device.SetRasterState(m_Device.CreateRasterState(raster));

    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(Matrix4x4f());
    m_Device.SetWorldMatrix(m_World);

    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    m_Device.SetFixedFunctionLighting(m_Options.lighting, false, 2);
    // LitVertexColor adds up emission, ambient and diffuse terms only. A material with a further
    // visible term would make the computed colours wrong.
    m_Device.SetFixedFunctionMaterial(white, white, black, kEmission, 0.0f);
    m_Device.SetAmbient(kAmbientLight);
    // An earlier scene on the same device may have left a light on, so lights are switched off
    // before the scene's own is set.
    m_Device.DisableLights(0);
    if (m_Options.lighting)
    {
        GfxVertexLight light;
        light.type = kLightDirectional;
        light.position = Vector4f(kLightDirection[0], kLightDirection[1], kLightDirection[2], 0.0f);
        light.color = ColorRGBAf(kLightColor[0], kLightColor[1], kLightColor[2], 1.0f);
        m_Device.SetLight(0, light);
    }
    if (m_Options.fog)
    {
        GfxFogParams fog;
        fog.mode = kFogLinear;
        fog.color = Vector4f(kFogColor[0], kFogColor[1], kFogColor[2], kFogColor[3]);
        fog.start = kFogStart;
        fog.end = kFogEnd;
        fog.density = 0.0f;
        m_Device.EnableFog(fog);
    }
    else
    {
        m_Device.DisableFog();
    }

    // The stage's texture through the sheet, as a pass binds it; eye-linear
    // coordinates come back to 0..1 through the texture matrix.
    m_Sheet.SetTextureFromHandle(SceneTextureProperty(), m_Texture, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    // The texture has to be in the sheet first, as the environment is fetched by the same property
    // and used at once.
    Tintscript::TexEnv* env = m_Sheet.GetTexEnv(SceneTextureProperty());
    env->SetTexGen(m_Options.texGen);
    if (m_Options.texGen == 3)
    {
        Matrix4x4f matrix;
        // Eye x runs from -0.5 to 0.5, so -0.25 becomes coordinate 0.25, in the left texel, as the
        // mesh's own coordinates would give.
        matrix.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        env->SetMatrix(matrix.GetPtr());
    }
    m_Device.SetTextureCombiners(m_Combiners, &m_Sheet);
}

void GLESScene::Draw(GLESScenePath path)
{
    // ExpectedColor returns this same colour for fragments that fail the alpha test, so the clear
    // and the expectation must share it.
    const SceneColor clear = ClearColor();
    const float clearColor[4] = {clear.r, clear.g, clear.b, clear.a};
    m_Device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    SetStates();
    switch (path)
    {
    case kScenePathMeshBuffer:
        DrawMeshBuffer();
        break;
    case kScenePathDynamicBuffer:
        DrawDynamicBuffer();
        break;
    case kScenePathImmediate:
        DrawImmediate();
        break;
    }
}

namespace
{
// Fills the four corners for the mesh and streaming paths. DrawImmediate sends its own values, so
// a change to a position, normal or colour here must be made there too for the paths to match.
void FillVertices(SceneVertex (&vertices)[4], bool generatedCoordinates)
{
    for (int v = 0; v < 4; ++v)
    {
        SceneVertex& s = vertices[v];
        s.position[0] = kCorners[v][0];
        s.position[1] = kCorners[v][1];
        s.position[2] = 0.0f;
        s.normal[0] = 0.0f;
        s.normal[1] = 0.0f;
        s.normal[2] = 1.0f;
        std::memcpy(s.color, kVertexColor, 4);
        // With generated coordinates the mesh's own must not matter.
        s.uv[0] = generatedCoordinates ? 0.0f : kCorners[v][0];
        s.uv[1] = generatedCoordinates ? 0.0f : kCorners[v][1];
    }
}
}

void GLESScene::DrawMeshBuffer()
{
    SceneVertex vertices[4];
    FillVertices(vertices, m_Options.texGen != 0);
    VertexBufferData data;
    // The second number of each channel is its byte offset in SceneVertex: 0, 12, 24 and 28.
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    data.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 24, 2, 1};
    data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 28, 0, 2};
    data.streams[0].channelMask = 0xF;
    data.streams[0].offset = 0;
    data.streams[0].stride = sizeof(SceneVertex);
    data.data = reinterpret_cast<const uint8_t*>(vertices);
    data.vertexCount = 4;
    data.dataSize = sizeof(vertices);
    IndexBufferData indices;
    indices.indices = kIndices;
    indices.count = 6;
    indices.topologyMask = 1;
    VBO* vbo = m_Device.CreateVBO();
    // A failed assertion returns from this function only. Draw and the test carry on, and the
    // read-back then shows just the clear colour.
    ASSERT_NE(vbo, nullptr);
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(indices);
    vbo->Draw(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    m_Device.DeleteVBO(vbo);
}

// Streams the quad in a fixed order: reserve room for 4 vertices and 6 indices, fill both blocks,
// release the chunk with the counts written, then draw it. The raw copy needs the chunk laid out
// exactly like SceneVertex.
void GLESScene::DrawDynamicBuffer()
{
    SceneVertex vertices[4];
    FillVertices(vertices, m_Options.texGen != 0);
    DynamicVBO& dynamic = m_Device.GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(0xF, 4, 6, kDrawTriangles, &vertexMemory, &indexMemory));
    std::memcpy(vertexMemory, vertices, sizeof(vertices));
    std::memcpy(indexMemory, kIndices, sizeof(kIndices));
    dynamic.ReleaseChunk(4, 6);
    dynamic.DrawChunk(m_Channels);
}

void GLESScene::DrawImmediate()
{
    // Packing truncates: half a step up keeps the exact bytes.
    auto component = [](uint8_t c) { return (float(c) + 0.5f) / 255.0f; };
    m_Device.ImmediateBegin(kPrimitiveTriangles);
    // There is no index buffer here, so the indices are expanded into six vertices, giving the
    // same two triangles as the other paths.
    for (uint16_t index : kIndices)
    {
        m_Device.ImmediateNormal(0.0f, 0.0f, 1.0f);
        m_Device.ImmediateColor(component(kVertexColor[0]), component(kVertexColor[1]), component(kVertexColor[2]),
                                component(kVertexColor[3]));
        m_Device.ImmediateTexCoord(0, kCorners[index][0], kCorners[index][1], 0.0f);
        m_Device.ImmediateVertex(kCorners[index][0], kCorners[index][1], 0.0f);
    }
    m_Device.ImmediateEnd();
}

void GLESScene::DrawThroughRenderTexture()
{
    Draw(kScenePathMeshBuffer);
    const TextureID grabbed = m_Device.CreateTextureID();
    RenderSurfaceHandle surface = m_Device.CreateRenderColorSurface(grabbed, kWidth, kHeight, 1, 1, 2, 0, 0);
    ASSERT_NE(surface, nullptr);
    m_Device.GrabIntoRenderTexture(surface, nullptr, 0, 0, kWidth, kHeight);
    // The grabbed texture gets the same parameters as the scene's own texture.
    m_Device.SetTextureParams(grabbed, 2, 0, 1, 1, false, 0);

    // The clear is magenta, so any part the copy fails to cover stands out: with the default
    // options fog puts some green into every quadrant.
    const float clearColor[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    m_Device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    // The grabbed image already holds the lighting and fog, which would otherwise be applied a
    // second time.
    m_Device.SetFixedFunctionLighting(false, false, 0);
    m_Device.DisableFog();
    const Matrix4x4f identity;
    m_Device.SetProjectionMatrix(identity);
    m_Device.SetViewMatrix(identity);
    GfxBlendState opaque;
    m_Device.SetBlendState(m_Device.CreateBlendState(opaque), 0.0f);
    // The grabbed texture goes under the same property in a second sheet, so the existing
    // combiners draw it and m_Sheet keeps the scene's texture.
    m_GrabSheet.SetTextureFromHandle(SceneTextureProperty(), grabbed, kWidth, kHeight, 1.0f / float(kWidth),
                                     1.0f / float(kHeight), 1.0f, 1.0f);
    m_Device.SetTextureCombiners(m_Combiners, &m_GrabSheet);
    // White vertices: the texture's texels pass unchanged, one to a pixel.
    m_Device.ImmediateBegin(kPrimitiveQuads);
    for (const float* corner : kCorners)
    {
        m_Device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        m_Device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        // With identity matrices the corners must be in clip space: 0 maps to -1 and 1 to 1, which
        // fills the viewport.
        m_Device.ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
    }
    m_Device.ImmediateEnd();
    m_Device.DestroyRenderSurface(surface);
}

std::vector<uint8_t> GLESScene::ReadBack() const
{
    // Four bytes a pixel, 32768 in all. Row 0 is the bottom of the image, as ExpectSceneQuadrants
    // assumes when it looks up a quadrant.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    m_Device.CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
    return pixels;
}

// Bit 0 of the quadrant picks the right half and bit 1 the upper half, the order of kTexels. This
// gives x 27 or 99 and y 13 or 50.
void GLESScene::QuadrantPixel(int quadrant, int& x, int& y)
{
    // Well inside each quadrant, away from the texel edges.
    x = (quadrant & 1) ? kWidth * 3 / 4 + 3 : kWidth / 4 - 5;
    y = (quadrant & 2) ? kHeight * 3 / 4 + 2 : kHeight / 4 - 3;
}

// Repeats the device's vertex lighting on the CPU. For red, 128/255 is about 0.502, so the sum is
// 0.05 + 0.100 + 0.201, about 0.351. Alpha is the vertex's own, as lighting does not change it.
SceneColor GLESScene::LitVertexColor() const
{
    const float c[4] = {kVertexColor[0] / 255.0f, kVertexColor[1] / 255.0f, kVertexColor[2] / 255.0f, kVertexColor[3] / 255.0f};
    if (!m_Options.lighting)
        return SceneColor{c[0], c[1], c[2], c[3]};
    // The light shines along its direction: towards it is the negated direction.
    const float nDotL = std::max(0.0f, -kLightDirection[2]);
    float lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = kEmission[i] + c[i] * kAmbientLight[i] + std::clamp(nDotL * c[i] * kLightColor[i], 0.0f, 1.0f);
    return SceneColor{lit[0], lit[1], lit[2], c[3]};
}

// Follows the fragment's path: texture times vertex colour, then the alpha test, then fog. A
// rejected fragment returns the clear colour before fog, because fog never touches the cleared
// background. Fog leaves alpha alone.
SceneColor GLESScene::ExpectedColor(int quadrant) const
{
    const uint8_t* texel = kTexels[quadrant];
    const SceneColor lit = LitVertexColor();
    SceneColor color{texel[0] / 255.0f * lit.r, texel[1] / 255.0f * lit.g, texel[2] / 255.0f * lit.b, texel[3] / 255.0f * lit.a};
    if (m_Options.alphaTest != 0 && !AlphaPasses(m_Options.alphaTest, color.a, m_Options.alphaReference))
        return ClearColor();
    if (m_Options.fog)
    {
        // The fog factor follows the clip-space depth of the (flat) quad.
        Matrix4x4f mvp = m_Projection;
        mvp *= m_World;
        // This is the z row applied to the quad's centre (0.5, 0.5, 0). With a standard GL
        // orthographic matrix it gives -1/9, so f is about 0.61 and quadrant 0's red becomes 0.351
        // * 0.61 + 0.2 * 0.39, about 0.29, or 75 of 255.
        const float clipZ = mvp.Get(2, 0) * 0.5f + mvp.Get(2, 1) * 0.5f + mvp.Get(2, 3);
        const float f = std::clamp((kFogEnd - clipZ) / (kFogEnd - kFogStart), 0.0f, 1.0f);
        color.r = color.r * f + kFogColor[0] * (1.0f - f);
        color.g = color.g * f + kFogColor[1] * (1.0f - f);
        color.b = color.b * f + kFogColor[2] * (1.0f - f);
    }
    return color;
}

// The pixels must be a full ReadBack image, as the size is not checked. A mismatch does not stop
// the loop, so one run reports every wrong quadrant and channel.
void ExpectSceneQuadrants(const GLESScene& scene, const std::vector<uint8_t>& pixels, int tolerance)
{
    for (int q = 0; q < 4; ++q)
    {
        int x = 0, y = 0;
        GLESScene::QuadrantPixel(q, x, y);
        // Quadrant 0 reads pixel (27, 13), at byte (13 * 128 + 27) * 4 = 6764.
        const uint8_t* p = &pixels[(size_t(y) * GLESScene::kWidth + size_t(x)) * 4];
        const SceneColor e = scene.ExpectedColor(q);
        const float expected[4] = {e.r, e.g, e.b, e.a};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(int(p[c]), std::lround(std::clamp(expected[c], 0.0f, 1.0f) * 255.0f), tolerance)
                << "quadrant " << q << " channel " << c;
    }
}
