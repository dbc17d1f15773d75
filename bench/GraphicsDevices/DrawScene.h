// The draw benchmarks' scene, shared by the GLES device benchmarks: a quad of a
// few pixels drawn 10,000 times at changing places, through a device's mesh
// buffer and through raw GL.
#pragma once

#include <GLES2/gl2.h>
#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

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

// The scene through a device's mesh buffer under fixed function without
// stages. Made with one draw, so the device has built its program for the state.
class DeviceSceneDraw
{
public:
    DeviceSceneDraw(const DrawScene& scene, GfxThreadableDevice& device)
        : m_Scene(scene)
        , m_Device(device)
        , m_None(device.CreateTextureCombiners(0, nullptr, nullptr))
    {
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 12};
        data.data = reinterpret_cast<const uint8_t*>(scene.positions);
        data.vertexCount = 4;
        data.dataSize = sizeof(scene.positions);
        IndexBufferData indexData;
        indexData.indices = scene.indices;
        indexData.count = 6;
        m_VBO = device.CreateVBO();
        m_VBO->UpdateVertexData(data);
        m_VBO->UpdateIndexData(indexData);
        m_Channels.Bind(kShaderChannelVertex, 1);
        device.SetTextureCombinersThreadable(m_None, nullptr, nullptr);
        m_VBO->Draw(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    ~DeviceSceneDraw()
    {
        m_Device.DeleteTextureCombiners(m_None);
        m_Device.DeleteVBO(m_VBO);
        m_Device.InvalidateState();
    }
    DeviceSceneDraw(const DeviceSceneDraw&) = delete;
    DeviceSceneDraw& operator=(const DeviceSceneDraw&) = delete;

    // Fresh device state, then the stages, projection and view of the scene.
    void Prepare()
    {
        m_Device.InvalidateState();
        m_Device.SetProjectionMatrix(m_Scene.projection);
        m_Device.SetViewMatrix(Matrix4x4f());
        m_Device.SetTextureCombinersThreadable(m_None, nullptr, nullptr);
    }
    // Every draw, each world matrix in turn.
    void Draw()
    {
        for (const Matrix4x4f& world : m_Scene.worlds)
        {
            m_Device.SetWorldMatrix(world);
            m_VBO->Draw(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    }

private:
    const DrawScene& m_Scene;
    GfxThreadableDevice& m_Device;
    TextureCombiners* m_None;
    VBO* m_VBO = nullptr;
    ChannelAssigns m_Channels;
};

// The scene in raw GL: the quad in two buffers (left bound) drawn by a program
// of the two texts with the position at attribute 0; both deleted at the end.
class RawSceneDraw
{
public:
    RawSceneDraw(const DrawScene& scene, const std::string& vertexText, const std::string& fragmentText)
        : m_Scene(scene)
        , m_Program(glCreateProgram())
    {
        for (const auto& [kind, text] :
             {std::pair<GLenum, const std::string*>{GL_VERTEX_SHADER, &vertexText}, {GL_FRAGMENT_SHADER, &fragmentText}})
        {
            const GLuint shader = glCreateShader(kind);
            const char* source = text->c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(m_Program, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(m_Program, 0, "_glesVertex");
        glLinkProgram(m_Program);
        glUseProgram(m_Program);
        glGenBuffers(2, m_Buffers);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(scene.positions), scene.positions, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(scene.indices), scene.indices, GL_STATIC_DRAW);
    }
    ~RawSceneDraw()
    {
        glDeleteBuffers(2, m_Buffers);
        glDeleteProgram(m_Program);
    }
    RawSceneDraw(const RawSceneDraw&) = delete;
    RawSceneDraw& operator=(const RawSceneDraw&) = delete;

    GLuint GetProgram() const { return m_Program; }
    // Binds the program, the buffers and the position array.
    void Bind() const
    {
        glUseProgram(m_Program);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[1]);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
    }
    // Every draw, each given its model-view-projection matrix by setMVP first.
    template<typename SetMVP>
    void Draw(SetMVP setMVP) const
    {
        for (const Matrix4x4f& world : m_Scene.worlds)
        {
            Matrix4x4f mvp = m_Scene.projection;
            mvp *= world;
            setMVP(mvp);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    }

private:
    const DrawScene& m_Scene;
    GLuint m_Program;
    GLuint m_Buffers[2] = {};
};

inline double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
