// The program binary cache on Mesa: variants stored after linking and loaded on
// the next build, corrupted files recompiled and rewritten, set-up refusals, clearing.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <cstdlib>
#include <set>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"

namespace
{
const char kProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Tint;\n"
    "void main() { gl_FragColor = _Tint * 0.5; }\n"
    "#endif\n";

class ProgramBinaryCacheTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        char pattern[] = "/tmp/norva-binary-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        SetUserCachesDirectory(root);
        GfxCapabilitiesGLES& caps = GetGLESCapabilities();
        caps.hasProgramBinaryCache = SetUpProgramBinaryCache(caps);
        if (!caps.hasProgramBinaryCache)
            GTEST_SKIP() << "driver without program binaries";
    }
    void TearDown() override
    {
        GetGLESCapabilities().hasProgramBinaryCache = false;
        SetUserCachesDirectory(std::string());
        SetUpProgramBinaryCache(GetGLESCapabilities()); // no cache folder: forgets ours
        if (!root.empty())
            DeleteFileOrDirectory(root);
        GLES20Test::TearDown();
    }

    std::set<std::string> CacheFiles()
    {
        std::set<std::string> files;
        ListDirectory(GetProgramBinaryCacheFolder(), files);
        return files;
    }
    static GLint AttachedShaders(unsigned program)
    {
        GLint count = -1;
        glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
        return count;
    }
    std::string root;
};
}

TEST_F(ProgramBinaryCacheTest, LinkedVariantsAreStoredAndLoadedOnTheNextBuild)
{
    EXPECT_EQ(GetProgramBinaryCacheFolder(), root + "/NorvaShaderCache/");
    CreateGpuProgramOutput first;
    std::unique_ptr<GpuProgram> compiled(device->CreateGpuProgram(kProgram, first));
    ASSERT_NE(compiled, nullptr);
    GlslGpuProgramGLES& a = static_cast<GlslGpuProgramGLES&>(*compiled);
    EXPECT_EQ(AttachedShaders(a.GetGLProgram(0)), 2);
    GpuProgramParameters fogA;
    ASSERT_EQ(a.CreateFogVariant(2, fogA, *first.channelBinding), 2);
    const std::set<std::string> files = CacheFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files)
        EXPECT_EQ(file.size(), GetProgramBinaryCacheFolder().size() + 32);

    // The same texts again: both variants come from their files, with no shaders compiled.
    CreateGpuProgramOutput second;
    std::unique_ptr<GpuProgram> loaded(device->CreateGpuProgram(kProgram, second));
    ASSERT_NE(loaded, nullptr);
    GlslGpuProgramGLES& b = static_cast<GlslGpuProgramGLES&>(*loaded);
    EXPECT_EQ(AttachedShaders(b.GetGLProgram(0)), 0);
    GpuProgramParameters fogB;
    ASSERT_EQ(b.CreateFogVariant(2, fogB, *second.channelBinding), 2);
    EXPECT_EQ(AttachedShaders(b.GetGLProgram(2)), 0);
    EXPECT_GE(glGetUniformLocation(b.GetGLProgram(0), "_Tint"), 0);
    EXPECT_EQ(second.channelBinding->GetTargetMap(), first.channelBinding->GetTargetMap());
    EXPECT_EQ(CacheFiles(), files);
}

TEST_F(ProgramBinaryCacheTest, CorruptedFileCompilesFromTextAndIsRewritten)
{
    {
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
        ASSERT_NE(program, nullptr);
    }
    const std::set<std::string> files = CacheFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string path = *files.begin();
    const char junk[] = "\x01\x00\x00\x00not a program binary";
    ASSERT_TRUE(WriteBufferToFile(junk, sizeof(junk), path));

    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(AttachedShaders(static_cast<GlslGpuProgramGLES&>(*program).GetGLProgram(0)), 2);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFileToString(bytes, path));
    EXPECT_GT(bytes.size(), sizeof(junk));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ProgramBinaryCacheTest, SetUpRefusalsAndClearing)
{
    GfxCapabilitiesGLES caps = GetGLESCapabilities();
    caps.rendererString = "Vivante GC1000";
    EXPECT_FALSE(SetUpProgramBinaryCache(caps));
    caps.rendererString = "Immersion.16";
    EXPECT_FALSE(SetUpProgramBinaryCache(caps));

    {
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    }
    EXPECT_EQ(CacheFiles().size(), 1u);
    ClearProgramBinaryCache();
    EXPECT_TRUE(IsDirectoryCreated(GetProgramBinaryCacheFolder()));
    EXPECT_TRUE(CacheFiles().empty());

    // No known cache folder: refused, and nothing is made at the file-system root.
    SetUserCachesDirectory(std::string());
    EXPECT_FALSE(SetUpProgramBinaryCache(GetGLESCapabilities()));
    EXPECT_TRUE(GetProgramBinaryCacheFolder().empty());
    ClearProgramBinaryCache(); // nothing to clear
    EXPECT_FALSE(IsDirectoryCreated("/NorvaShaderCache"));
}
