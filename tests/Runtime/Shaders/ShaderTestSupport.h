// Test support for the shaders module: a texture stand-in for property sheets,
// runtime shaders built by hand (tags, passes, sub-shaders), a device that reports
// a renderer kind, and an engine fixture with an error shader.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

// A texture for sheets and environments without the object model.
class FakeTexture : public Tintscript::BindableTexture
{
public:
    FakeTexture(TextureID id, int dimension, int width, int height)
        : id(id)
        , dimension(dimension)
        , width(width)
        , height(height)
    {
    }
    ~FakeTexture()
    {
        for (Tintscript::TexEnv* user : users)
            user->ForgetTexture();
    }

    TextureID GetTextureID() const override { return id; }
    int GetDimension() const override { return dimension; }
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    float GetTexelSizeX() const override { return 1.0f / float(width); }
    float GetTexelSizeY() const override { return 1.0f / float(height); }
    float GetUVScaleX() const override { return uvScaleX; }
    float GetUVScaleY() const override { return uvScaleY; }
    float GetMipMapBias() const override { return 0.0f; }
    void AddTexEnvUser(Tintscript::TexEnv* user) override
    {
        user->SetRegistrationIndex(int(users.size()));
        users.push_back(user);
    }
    void RemoveTexEnvUser(Tintscript::TexEnv* user, int index) override
    {
        if (index < 0 || index >= int(users.size()) || users[size_t(index)] != user)
            return;
        users[size_t(index)] = users.back();
        users[size_t(index)]->SetRegistrationIndex(index);
        users.pop_back();
    }

    TextureID id;
    int dimension;
    int width, height;
    float uvScaleX = 1.0f, uvScaleY = 1.0f;
    std::vector<Tintscript::TexEnv*> users;
};

inline int PropertyID(const char* name) { return GetFastPropertyNameID(name); }

inline void SetTag(Tintscript::ShaderTagMap& tags, const char* name, const char* value)
{
    tags[Tintscript::GetShaderTagID(name)] = Tintscript::GetShaderTagID(value);
}

// A normal pass named after its light mode (none: no tag).
inline Tintscript::RuntimePass* MakePass(const char* lightMode = nullptr)
{
    Tintscript::RuntimePass* pass = new Tintscript::RuntimePass(Tintscript::kPassNormal);
    if (lightMode != nullptr)
    {
        SetTag(pass->tags, "LIGHTMODE", lightMode);
        pass->name = lightMode;
    }
    return pass;
}

// A pass held by a test: released (not deleted) at the end.
struct ReleasePass
{
    void operator()(Tintscript::RuntimePass* pass) const { pass->Release(); }
};
typedef std::unique_ptr<Tintscript::RuntimePass, ReleasePass> PassHandle;

inline PassHandle MakeHeldPass(int kind) { return PassHandle(new Tintscript::RuntimePass(kind)); }

inline Tintscript::RuntimeSubShader* MakeSubShader(std::initializer_list<Tintscript::RuntimePass*> passes, int lod = 0)
{
    Tintscript::RuntimeSubShader* subShader = new Tintscript::RuntimeSubShader();
    subShader->passes.assign(passes.begin(), passes.end());
    subShader->validPassCount = int(passes.size());
    subShader->lod = lod;
    return subShader;
}

inline Tintscript::RuntimeShader* MakeRuntimeShader(std::initializer_list<Tintscript::RuntimeSubShader*> subShaders)
{
    Tintscript::RuntimeShader* shader = new Tintscript::RuntimeShader();
    shader->subShaders.assign(subShaders.begin(), subShaders.end());
    return shader;
}

// A shader object whose runtime shader was built by hand, as a parse would leave it.
inline Shader* MakeShader(Tintscript::RuntimeShader* runtime, const char* name)
{
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    Tintscript::SetCurrentShaderName(name);
    shader->PostLoad(runtime);
    shader->CacheShadowPasses();
    return shader;
}

// The engine with the shaders module on a recording device, and an error shader
// of one pass.
class ShaderEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite()
    {
        // The engine's cleanup deletes the error shader's runtime shader: the shader goes
        // with it, so that the next suite makes its own instead of drawing with none.
        if (Object* error = FindObjectByInstanceID(s_ErrorShader))
        {
            Shader::SetDefault(nullptr);
            DestroyObject(error);
        }
        s_ErrorShader = 0;
        CleanupEngine();
    }

    void SetUp() override
    {
        device = new RecordingGfxDevice();
        SetGfxDevice(device);
        if (Shader::GetDefault() == nullptr)
        {
            Shader* error = MakeShader(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Hidden/Error");
            Shader::SetDefault(error);
            s_ErrorShader = error->GetInstanceID();
        }
        GetGlobalShaderKeywords().Reset();
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroyObject(object);
        SetActiveColorSpaceOverride(-2);
        SetGfxDevice(nullptr);
        delete device;
    }

    template<class T>
    T* Keep(T* object)
    {
        made.push_back(object);
        return object;
    }

    RecordingGfxDevice* device = nullptr;
    std::vector<Object*> made;
    static inline InstanceID s_ErrorShader = 0;
};
