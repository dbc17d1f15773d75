// Fixed-function test scenes for any device in front of a GLES device (the
// device itself or a client device): a textured quad over the whole
// 128 x 64 back buffer, lit, fogged, alpha-tested or with generated texture
// coordinates, drawn through a mesh buffer, the streaming buffer or immediate
// mode (or copied through a render texture), and the colours each quadrant must
// read back, computed from the scene.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

struct SceneColor
{
    float r, g, b, a;
};

struct GLESSceneOptions
{
    bool lighting = true; // one directional light, colour material on ambient and diffuse
    bool fog = true;      // linear
    int alphaTest = 0;    // compare function of the blend state (0: none)
    float alphaReference = 0.6f;
    int texGen = 0; // 0 none; 1-3 replace the mesh coordinates (which are then all 0)
};

enum GLESScenePath
{
    kScenePathMeshBuffer,
    kScenePathDynamicBuffer,
    kScenePathImmediate,
};

class GLESScene
{
public:
    enum
    {
        kWidth = 128,
        kHeight = 64
    };

    explicit GLESScene(GfxDevice& device, const GLESSceneOptions& options = GLESSceneOptions());
    ~GLESScene();
    GLESScene(const GLESScene&) = delete;
    GLESScene& operator=(const GLESScene&) = delete;

    // Clears, sets every state of the scene and draws the quad.
    void Draw(GLESScenePath path);
    // Draws the quad through a mesh buffer, grabs the frame into a render
    // texture, and draws that texture over the cleared frame, texel for pixel.
    void DrawThroughRenderTexture();
    std::vector<uint8_t> ReadBack() const;

    // Quadrant 0 lower left, 1 lower right, 2 upper left, 3 upper right: the
    // pixel read and the colour expected there; null for a discarded fragment
    // (the clear colour shows).
    static void QuadrantPixel(int quadrant, int& x, int& y);
    SceneColor ExpectedColor(int quadrant) const;
    static SceneColor ClearColor() { return SceneColor{0.0f, 0.0f, 0.0f, 1.0f}; }

    const ChannelAssigns& GetChannels() const { return m_Channels; }
    TextureID GetTexture() const { return m_Texture; }

private:
    void SetStates();
    void DrawMeshBuffer();
    void DrawDynamicBuffer();
    void DrawImmediate();
    SceneColor LitVertexColor() const;

    GfxDevice& m_Device;
    GLESSceneOptions m_Options;
    ChannelAssigns m_Channels;
    TextureID m_Texture;
    TextureCombinerStage m_Stage;
    TextureCombiners* m_Combiners;
    // The stage's texture: the scene's, then the grabbed one.
    Tintscript::PropertySheet m_Sheet;
    Tintscript::PropertySheet m_GrabSheet;
    Matrix4x4f m_Projection, m_World;
};

// Asserts each of the four quadrants reads back its expected colour within
// the tolerance (per channel, 0-255).
void ExpectSceneQuadrants(const GLESScene& scene, const std::vector<uint8_t>& pixels, int tolerance);
