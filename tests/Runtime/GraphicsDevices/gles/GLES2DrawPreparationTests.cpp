// Draw preparation of the OpenGL ES 2.0 device on Mesa: fixed-function programs
// generated once per state with shared shaders, the builtin matrices a program
// reads computed from the transforms, uniform arrays, and the per-draw
// property block.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cstring>
#include <memory>
#include <string>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
// Each matrix feeds either gl_Position or the varying the fragment shader outputs, because a
// linker may drop a uniform that has no effect. A dropped one would have location -1, and
// ReadMatrix could not read it back.
const char kAllMatricesProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 glstate_matrix_modelview0;\n"
    "uniform mat4 glstate_matrix_transpose_modelview0;\n"
    "uniform mat4 glstate_matrix_invtrans_modelview0;\n"
    "uniform mat4 _Object2World;\n"
    "uniform mat4 _World2Object;\n"
    "uniform mat4 glstate_matrix_texture0;\n"
    "uniform mat4 glstate_matrix_texture1;\n"
    "uniform mat4 glstate_matrix_texture5;\n"
    "uniform mat3 _glesNormalMatrix;\n"
    "uniform vec4 norva_Scale;\n"
    "varying vec4 v;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    v = (glstate_matrix_modelview0 + glstate_matrix_transpose_modelview0 + glstate_matrix_invtrans_modelview0 +\n"
    "         _Object2World + _World2Object + glstate_matrix_texture0 + glstate_matrix_texture1 + glstate_matrix_texture5) *\n"
    "        _glesVertex + vec4(_glesNormalMatrix * _glesVertex.xyz, 0.0) + norva_Scale;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 v;\n"
    "void main() { gl_FragColor = v; }\n"
    "#endif\n";

// Reads a single builtin matrix, so a draw has one matrix to upload. _Tint is a plain vector that
// the property block test sets by name.
const char kModelViewOnlyProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_modelview0;\n"
    "void main() { gl_Position = glstate_matrix_modelview0 * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Tint;\n"
    "void main() { gl_FragColor = _Tint; }\n"
    "#endif\n";

// The index comes from a vertex attribute, so it is unknown at link time and the arrays stay
// active at their full length. The lengths cover an ordinary array (3), one past the limit of 99
// (120) and one with a single element (1).
const char kArrayProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform vec4 lights[3];\n"
    "uniform vec4 big[120];\n"
    "uniform vec4 tint[1];\n"
    "void main()\n"
    "{\n"
    "    int i = int(_glesVertex.x);\n"
    "    gl_Position = lights[i] + big[i] + tint[0];\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { gl_FragColor = vec4(1.0); }\n"
    "#endif\n";

// Owns a program created from a text, along with what its creation reported: the parameters and
// the channel binding.
struct Program
{
    // Must stay declared before program: members are initialised in declaration order, and
    // CreateGpuProgram is given output while program is being initialised.
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program;

    Program(GfxDeviceGLES20& device, const char* text)
        : program(device.CreateGpuProgram(text, output))
    {
    }
    // The cast is unchecked, so the text handed to the constructor has to be one for which the
    // device creates a GLSL program.
    GlslGpuProgramGLES& Glsl() { return static_cast<GlslGpuProgramGLES&>(*program); }
    unsigned GL() { return Glsl().GetGLProgram(0); }
};

// Asks GL for the uniform's value, so a test sees what reached the program and not what the device
// believes it sent. A name without a location fails the expectation, and the matrix then comes
// back as zeros, since GL writes nothing on an error.
Matrix4x4f ReadMatrix(unsigned program, const char* name)
{
    float values[16] = {};
    const GLint location = glGetUniformLocation(program, name);
    EXPECT_GE(location, 0) << name;
    glGetUniformfv(program, location, values);
    return Matrix4x4f(values);
}

void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* name)
{
    // The tolerance is absolute. It leaves room for rounding in the products and inverses that the
    // device and the test work out separately.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << name << " element " << i;
}

int PropertyID(const char* name) { return GetFastPropertyNameID(name); }
}

// The cache counts build up through the test, one state change at a time: programs go 1, 2, 3,
// vertex shaders 1, 1, 2 and fragment shaders 1, 2, 3. A step that reuses a shader leaves its
// count as it was, so inserting or reordering steps changes the later numbers.
TEST_F(GLES20Test, FixedFunctionProgramsAreMadeOncePerStateAndShareShaders)
{
    Matrix4x4f identity;
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    TextureCombiners* none = device->CreateTextureCombiners(0, nullptr, nullptr);
    device->SetTextureCombinersThreadable(none, nullptr, nullptr);
    FixedFunctionProgramCache& cache = device->GetFixedFunctionCache();
    // Draws one triangle in immediate mode. The counts are compared after a draw because that is
    // when the device looks up or generates the program for its current state.
    auto draw = [&] {
        device->ImmediateBegin(0);
        device->ImmediateVertex(-1, -1, 0);
        device->ImmediateVertex(1, -1, 0);
        device->ImmediateVertex(-1, 1, 0);
        device->ImmediateEnd();
    };
    draw();
    // The second draw has the same state, so it must find the first program again and leave all
    // the counts at 1.
    draw();
    EXPECT_EQ(cache.GetProgramCount(), 1);
    EXPECT_EQ(cache.GetVertexShaderCount(), 1);
    EXPECT_EQ(cache.GetFragmentShaderCount(), 1);
    EXPECT_NE(device->GetBoundProgramForDraw(), 0u);

    // Another alpha test: a new fragment shader, the same vertex shader.
    GfxBlendState greater;
    greater.alphaTest = 5;
    device->SetBlendState(device->CreateBlendState(greater), 0.5f);
    draw();
    EXPECT_EQ(cache.GetProgramCount(), 2);
    EXPECT_EQ(cache.GetVertexShaderCount(), 1);
    EXPECT_EQ(cache.GetFragmentShaderCount(), 2);
    // The bound program is the one made by the last draw, here the one with the alpha test. The
    // 0.5 given to SetBlendState arrives in it as a uniform value.
    GLint reference = glGetUniformLocation(device->GetBoundProgramForDraw(), "_glesAlphaTestReference");
    float value = 0.0f;
    glGetUniformfv(device->GetBoundProgramForDraw(), reference, &value);
    EXPECT_FLOAT_EQ(value, 0.5f);

    // Fog changes both stages.
    GfxFogParams fog;
    fog.mode = kFogExp;
    fog.density = 0.5f;
    device->EnableFog(fog);
    draw();
    EXPECT_EQ(cache.GetProgramCount(), 3);
    EXPECT_EQ(cache.GetVertexShaderCount(), 2);
    EXPECT_EQ(cache.GetFragmentShaderCount(), 3);

    // Reloading empties the cache, so programs and vertex shaders drop from 3 and 2 to 0.
    device->ReloadResources();
    EXPECT_EQ(cache.GetProgramCount(), 0);
    EXPECT_EQ(cache.GetVertexShaderCount(), 0);
    device->DeleteTextureCombiners(none);
}

TEST_F(GLES20Test, BuiltinMatricesFollowTheTransformsAndTextureUnits)
{
    Program p(*device, kAllMatricesProgram);
    ASSERT_TRUE(p.program->IsSupported());
    Matrix4x4f projection, view, world;
    // The view turns 45 degrees about y and the world 45 degrees about x (0.38268343 is the sine
    // of half the angle, 0.92387953 its cosine), both with a translation. A matrix then differs
    // from its transpose and its inverse, so mixing them up fails the test.
    projection.SetPerspective(60.0f, 2.0f, 0.5f, 50.0f);
    view.SetTRInverse(Vector3f(1, 2, 10), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    world.SetTRS(Vector3f(3, -1, 2), Quaternionf(0.38268343f, 0.0f, 0.0f, 0.92387953f), Vector3f(2, 2, 2));
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    // The inverse of the world matrix's uniform scale of 2.
    device->SetInverseScale(0.5f);
    device->SetNormalizationBackface(1, false);
    // Two units in use: 0 eye-linear, 1 with a matrix; unit 5's matrix is beyond them.
    const TextureID texture = device->CreateTextureID();
    device->SetTextureParams(texture, 2, 0, 0, 1, false, 0);
    Matrix4x4f unitMatrix;
    unitMatrix.SetScale(Vector3f(3, 4, 5));
    device->SetTexture(kShaderFragment, 0, 0, texture, 2, 0.0f);
    // Unit 0 has an identity matrix of its own, so what the program reads for it is the world-view
    // matrix alone, brought in by the eye-linear generation.
    device->SetTextureTransform(0, 2, 3, true, Matrix4x4f().GetPtr());
    device->SetTexture(kShaderFragment, 1, 1, texture, 2, 0.0f);
    device->SetTextureTransform(1, 2, 0, false, unitMatrix.GetPtr());
    // Unit 5 gets a matrix but no texture, so it does not raise the number of units in use. The
    // program must read identity for it and not this scale.
    device->SetTextureTransform(5, 2, 0, false, unitMatrix.GetPtr());
    ASSERT_EQ(device->GetTextureUnitsInUse(), 2);

    device->SetProgram(&p.Glsl(), p.output.parameters.get());
    // Computes and uploads the matrices the program reads. The transforms, textures and program
    // have to be set before it, and the uniforms are read back after it.
    device->BeforeDrawCall();

    // The operator multiplies on the right: worldView is view * world and mvp is projection * view
    // * world, in the order that suits the shader's matrix * vertex.
    Matrix4x4f worldView = view;
    worldView *= world;
    Matrix4x4f mvp = projection;
    mvp *= worldView;
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_mvp"), mvp, "mvp");
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_modelview0"), worldView, "modelview");
    Matrix4x4f transposed = worldView;
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_transpose_modelview0"), transposed.Transpose(), "transpose");
    // Normals of the uniformly scaled object are rescaled by the inverse scale.
    Matrix4x4f scaledWorldView = worldView, scaledWorld = world, inverse;
    // Only the upper 3x3 is rescaled and the translation stays. The world axes go from length 2 to
    // 2 * 0.5 = 1, so _World2Object is the inverse of this unit-scale matrix, while _Object2World
    // keeps its scale of 2.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
        {
            scaledWorldView.Get(r, c) *= 0.5f;
            scaledWorld.Get(r, c) *= 0.5f;
        }
    InvertMatrix4x4_Full(scaledWorldView, inverse);
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_invtrans_modelview0"), inverse.Transpose(), "invtrans");
    ExpectMatrixNear(ReadMatrix(p.GL(), "_Object2World"), world, "object2world");
    InvertMatrix4x4_Full(scaledWorld, inverse);
    ExpectMatrixNear(ReadMatrix(p.GL(), "_World2Object"), inverse, "world2object");
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_texture0"), worldView, "texture0");
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_texture1"), unitMatrix, "texture1");
    ExpectMatrixNear(ReadMatrix(p.GL(), "glstate_matrix_texture5"), Matrix4x4f(), "texture5");
    float normal[9] = {};
    glGetUniformfv(p.GL(), glGetUniformLocation(p.GL(), "_glesNormalMatrix"), normal);
    // Positions of the upper 3x3 inside the sixteen floats, skipping the fourth of each column:
    // normal[3] is compared with worldView[4] * 0.5.
    const int upper[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(normal[i], worldView[upper[i]] * 0.5f, 1e-5f) << i;
    float scale[4] = {};
    glGetUniformfv(p.GL(), glGetUniformLocation(p.GL(), "norva_Scale"), scale);
    // The fourth component carries the inverse scale set above.
    EXPECT_FLOAT_EQ(scale[3], 0.5f);
    device->DeleteTexture(texture);
}

TEST_F(GLES20Test, OnlyTheMatricesAProgramUsesAreUploaded)
{
    Program p(*device, kModelViewOnlyProgram);
    ASSERT_TRUE(p.program->IsSupported());
    device->SetProgram(&p.Glsl(), p.output.parameters.get());
    // Cleared after SetProgram, so that the record holds just the calls made while preparing the
    // draw.
    ClearRecentGLESCalls();
    device->BeforeDrawCall();
    const std::vector<GLESCallRecord> uploads = RecordedCalls("glUniformMatrix4fv");
    // Has to be an ASSERT, since the next line reads the first record. One call means the matrices
    // this program does not declare caused no upload.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].arguments[0], glGetUniformLocation(p.GL(), "glstate_matrix_modelview0"));
}

TEST_F(GLES20Test, UniformArraysBecomeOneParameterPerElementUpTo99)
{
    // Must exist before the program, because the message about the array size is logged while the
    // program is created.
    LogCapture log;
    Program p(*device, kArrayProgram);
    ASSERT_TRUE(p.program->IsSupported());
    GpuProgramParameters& params = *p.output.parameters;
    params.MakeReady();
    for (int i = 0; i < 3; ++i)
    {
        const GpuProgramParameters::ValueParameter* element =
            params.FindValueParam(PropertyID(("lights" + std::to_string(i)).c_str()));
        ASSERT_NE(element, nullptr) << i;
        // Each element is a parameter of its own with its own location: GL's "lights[1]" is found
        // under the property name "lights1".
        EXPECT_EQ(element->index, glGetUniformLocation(p.GL(), ("lights[" + std::to_string(i) + "]").c_str()));
        EXPECT_EQ(element->columns, 4);
    }
    // Of the 120 elements, 0 to 98 become parameters, which makes 99. Those from 99 on are left
    // out and the message is logged.
    EXPECT_NE(params.FindValueParam(PropertyID("big98")), nullptr);
    EXPECT_EQ(params.FindValueParam(PropertyID("big99")), nullptr);
    EXPECT_TRUE(log.Contains("GLSL: array sizes larger than 99 not supported"));
    // An array of one element still gets the index in its name: "tint0" for "tint[0]".
    const GpuProgramParameters::ValueParameter* tint = params.FindValueParam(PropertyID("tint0"));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->index, glGetUniformLocation(p.GL(), "tint[0]"));
}

TEST_F(GLES20Test, ThePendingPropertyBlockSetsTheProgramsUniformsOnceAndIsEmptied)
{
    Program p(*device, kModelViewOnlyProgram);
    ASSERT_TRUE(p.program->IsSupported());
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    GfxMaterialProperties block;
    // A vector entry, and a matrix entry for the same property (kinds differ: skipped).
    block.entries.push_back(GfxMaterialProperties::Entry{PropertyID("_Tint"), 1, 0, 0});
    block.entries.push_back(GfxMaterialProperties::Entry{PropertyID("_Tint"), 4, 0, 4});
    // Room for both entries: 4 floats for the vector followed by 16 for the matrix. Only the
    // vector's are filled in below.
    block.values.resize(20);
    std::memcpy(block.values.data(), tint, sizeof(tint));
    device->SetMaterialProperties(block);
    device->SetProgram(&p.Glsl(), p.output.parameters.get());
    device->BeforeDrawCall();
    float value[4] = {};
    glGetUniformfv(p.GL(), glGetUniformLocation(p.GL(), "_Tint"), value);
    EXPECT_FLOAT_EQ(value[1], 0.5f);
    // The block counts for one draw. If it stayed pending, the next draw would take over this
    // tint.
    EXPECT_TRUE(device->GetPendingMaterialProperties().entries.empty());
    EXPECT_TRUE(device->GetPendingMaterialProperties().values.empty());

    // Without a program the block is dropped all the same.
    device->SetMaterialProperties(block);
    device->SetProgram(nullptr, nullptr);
    device->BeforeDrawCall();
    EXPECT_TRUE(device->GetPendingMaterialProperties().entries.empty());
}

TEST_F(GLES20Test, AttributesPastTheDeviceLimitAreReportedAndLeftUnbound)
{
    const char text[] =
        "!!GLES\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "attribute vec4 _glesMultiTexCoord3;\n"
        "varying vec4 v;\n"
        "void main() { gl_Position = _glesVertex; v = _glesMultiTexCoord0 + _glesMultiTexCoord3; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "varying lowp vec4 v;\n"
        "void main() { gl_FragColor = v; }\n"
        "#endif\n";
    int& attributes = GetGLESCapabilities().maxVertexAttribs;
    const int had = attributes;
    // With 5 attributes the locations 0 to 4 exist: coordinate set 0 at location 3 fits, set 3 at
    // location 6 does not.
    attributes = 5;
    LogCapture log;
    Program p(*device, text);
    // Restored before the first check, because a failing ASSERT leaves the test at once and would
    // pass the lowered limit on to later tests.
    attributes = had;
    EXPECT_TRUE(log.Contains("Shader uses too many vertex attributes for this platform"));
    ASSERT_NE(p.GL(), 0u);
    const ShaderChannelBinding& channels = *p.output.channelBinding;
    // Shader inputs and attribute locations are numbered apart: set 0 is input 5 at location 3,
    // and set 3 is input 8 at location 6.
    EXPECT_EQ(channels.GetSourceForTarget(5), kShaderChannelTexCoord0);
    // Coordinate set 3 (location 6, shader input 8) is not bound.
    EXPECT_EQ(channels.GetTargetMap() & (1u << 8), 0u);
    EXPECT_EQ(glGetAttribLocation(p.GL(), "_glesMultiTexCoord0"), 3);
}

TEST_F(GLES20Test, TangentsAreBoundWhenTheTextNamesThemTwice)
{
    // Puts the declaration ahead of main and the use into the position's expression, so each
    // caller decides how many times TANGENT occurs in the text.
    auto text = [](const char* declaration, const char* use) {
        return std::string("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n") + declaration +
               "void main() { gl_Position = _glesVertex" + use +
               "; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    };
    Program once(*device, text("// TANGENT\n", "").c_str());
    // One mention, here in a GLSL comment, is not enough. The mask covers inputs 7 to 10, and none
    // of them may be bound.
    EXPECT_EQ(once.output.channelBinding->GetTargetMap() & (0xFu << 7), 0u);
    Program twice(*device, text("attribute vec4 _glesTANGENT;\n", " + _glesTANGENT").c_str());
    EXPECT_EQ(twice.output.channelBinding->GetSourceForTarget(7), kShaderChannelTangent);
    EXPECT_EQ(glGetAttribLocation(twice.GL(), "_glesTANGENT"), 5);
}

TEST_F(GLES20Test, LightStructUniformsReadTheDevicesLights)
{
    const char text[] =
        "!!GLES\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "struct Light { vec4 diffuse; vec4 position; vec3 spotDirection; vec4 atten; };\n"
        "uniform Light _glesLightSource[4];\n"
        "varying vec4 v;\n"
        "void main() { gl_Position = _glesVertex; v = _glesLightSource[2].position + _glesLightSource[2].diffuse; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "varying lowp vec4 v;\n"
        "void main() { gl_FragColor = v; }\n"
        "#endif\n";
    Program p(*device, text);
    ASSERT_TRUE(p.program->IsSupported());
    p.output.parameters->MakeReady();
    int positionIndex = -1;
    // The struct member _glesLightSource[2].position is offered under the builtin name
    // norva_LightPosition2, with the array index at the end of the name. This name has to be known
    // as a builtin vector and also be among the program's parameters.
    ASSERT_TRUE(FindBuiltinVectorParam("norva_LightPosition2", positionIndex));
    EXPECT_NE(p.output.parameters->FindValueParam(PropertyID("norva_LightPosition2")), nullptr);
    // With an identity view the light's position is the same in world and eye space, so the values
    // given below can be compared directly.
    device->SetViewMatrix(Matrix4x4f());
    GfxVertexLight light;
    light.type = kLightPoint;
    light.position = Vector4f(1.0f, 2.0f, 3.0f, 1.0f);
    light.color = ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f);
    device->SetLight(2, light);
    device->SetProgram(&p.Glsl(), p.output.parameters.get());
    device->BeforeDrawCall();
    float position[4] = {}, diffuse[4] = {};
    glGetUniformfv(p.GL(), glGetUniformLocation(p.GL(), "_glesLightSource[2].position"), position);
    glGetUniformfv(p.GL(), glGetUniformLocation(p.GL(), "_glesLightSource[2].diffuse"), diffuse);
    // The components of the position and the colour differ from each other, so reading a wrong one
    // would show. The 1 in w is the one given for the point light.
    EXPECT_FLOAT_EQ(position[1], 2.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.25f);
}
