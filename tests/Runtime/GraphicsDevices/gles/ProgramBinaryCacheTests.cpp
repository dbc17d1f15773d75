// The program binary cache on Mesa: variants stored after linking and loaded on
// the next build (on GLES 3, by the next device over the same folder with no
// shader compiled), corrupted files recompiled and rewritten, set-up refusals,
// clearing.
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
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

namespace
{
// _Tint contributes to the output, so the linker has to keep it. A uniform without effect could be
// dropped, and looking it up in a program loaded from a file would then prove nothing.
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

// Gives each test a running GLES 2 device and a cache folder of its own under /tmp, so the number
// of files found is the number that test stored.
class ProgramBinaryCacheTest : public GLES20Test
{
protected:
    void SetUp() override
    {
        GLES20Test::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked here before going on. TearDown still runs in that case, with root empty.
        if (IsSkipped() || HasFatalFailure())
            return;
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/norva-binary-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        SetUserCachesDirectory(root);
        GfxCapabilitiesGLES& caps = GetGLESCapabilities();
        // The device was started before the caches directory was changed, so the cache is set up
        // again to take in the new folder.
        caps.hasProgramBinaryCache = SetUpProgramBinaryCache(caps);
        if (!caps.hasProgramBinaryCache)
            GTEST_SKIP() << "driver without program binaries";
    }
    void TearDown() override
    {
        GetGLESCapabilities().hasProgramBinaryCache = false;
        SetUserCachesDirectory(std::string());
        SetUpProgramBinaryCache(GetGLESCapabilities()); // no cache folder: forgets ours
        // An empty root means that no folder was made, and there is nothing to delete.
        if (!root.empty())
            DeleteFileOrDirectory(root);
        GLES20Test::TearDown();
    }

    // Lists full paths. Being a sorted set, two listings can be compared directly, whatever order
    // the file system returns.
    std::set<std::string> CacheFiles()
    {
        std::set<std::string> files;
        ListDirectory(GetProgramBinaryCacheFolder(), files);
        return files;
    }
    // Tells where a program came from: one linked from text has its two shaders attached, one
    // loaded from a binary has none. The count starts at -1, so a failed query is not mistaken for
    // 0.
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
    // A fog variant is linked as a separate GL program, so it gets its own file beside that of
    // variant 0, which makes two.
    ASSERT_EQ(a.CreateFogVariant(2, fogA, *first.channelBinding), 2);
    const std::set<std::string> files = CacheFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files)
        EXPECT_EQ(file.size(), GetProgramBinaryCacheFolder().size() + 32);

    // The same texts again: both variants come from their files, with no shaders compiled.
    CreateGpuProgramOutput second;
    // The first program is still alive, so this one is a separate GL program that had to be filled
    // from the file.
    std::unique_ptr<GpuProgram> loaded(device->CreateGpuProgram(kProgram, second));
    ASSERT_NE(loaded, nullptr);
    GlslGpuProgramGLES& b = static_cast<GlslGpuProgramGLES&>(*loaded);
    EXPECT_EQ(AttachedShaders(b.GetGLProgram(0)), 0);
    GpuProgramParameters fogB;
    ASSERT_EQ(b.CreateFogVariant(2, fogB, *second.channelBinding), 2);
    EXPECT_EQ(AttachedShaders(b.GetGLProgram(2)), 0);
    // Uniforms and vertex inputs must be found again in a loaded program just as in a compiled
    // one, or it would link but draw wrongly.
    EXPECT_GE(glGetUniformLocation(b.GetGLProgram(0), "_Tint"), 0);
    EXPECT_EQ(second.channelBinding->GetTargetMap(), first.channelBinding->GetTargetMap());
    // The set of files is unchanged: loading a variant does not store it under another name.
    EXPECT_EQ(CacheFiles(), files);
}

TEST_F(ProgramBinaryCacheTest, CorruptedFileCompilesFromTextAndIsRewritten)
{
    {
        // This build exists only to leave one valid file behind; the program itself is gone at the
        // end of the block.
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
    // Two attached shaders show that the bad file was turned down and the text compiled instead.
    EXPECT_EQ(AttachedShaders(static_cast<GlslGpuProgramGLES&>(*program).GetGLProgram(0)), 2);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFileToString(bytes, path));
    // The file has grown beyond the junk, so the new binary was written over it and the next build
    // can load it.
    EXPECT_GT(bytes.size(), sizeof(junk));
    // GL reports an error for a binary format it does not know. The loader has to clear it, or it
    // would surface in some later, unrelated check.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ProgramBinaryCacheTest, SetUpRefusalsAndClearing)
{
    // Works on a copy, so the made-up renderer names never reach the capabilities the device is
    // using.
    GfxCapabilitiesGLES caps = GetGLESCapabilities();
    caps.rendererString = "Vivante GC1000";
    EXPECT_FALSE(SetUpProgramBinaryCache(caps));
    caps.rendererString = "Immersion.16";
    EXPECT_FALSE(SetUpProgramBinaryCache(caps));

    {
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    }
    // The refusals above left the folder already in use alone: a program built after them is still
    // stored there.
    EXPECT_EQ(CacheFiles().size(), 1u);
    // Clearing removes the files but keeps the folder, so later programs can still be stored.
    ClearProgramBinaryCache();
    EXPECT_TRUE(IsDirectoryCreated(GetProgramBinaryCacheFolder()));
    EXPECT_TRUE(CacheFiles().empty());

    // No known cache folder: refused, and nothing is made at the file-system root.
    SetUserCachesDirectory(std::string());
    EXPECT_FALSE(SetUpProgramBinaryCache(GetGLESCapabilities()));
    EXPECT_TRUE(GetProgramBinaryCacheFolder().empty());
    ClearProgramBinaryCache(); // nothing to clear
    // An empty caches path joined to the folder's name would give exactly this path.
    EXPECT_FALSE(IsDirectoryCreated("/NorvaShaderCache"));
}

namespace
{
const char kProgram3[] =
    "!!GLES3\n"
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Tint;\n"
    "out lowp vec4 _glesFragColor;\n"
    "void main() { _glesFragColor = _Tint; }\n"
    "#endif\n";

const char kOtherProgram3[] =
    "!!GLES3\n"
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "in vec4 _glesColor;\n"
    "out lowp vec4 v;\n"
    "void main() { gl_Position = _glesVertex; v = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 v;\n"
    "out lowp vec4 color;\n"
    "void main() { color = v; }\n"
    "#endif\n";

// GLES 3 devices made one after another over one cache folder. Mesa's own
// shader cache starts empty in a folder of the test's: switched off, Mesa
// would offer no program binaries at all.
class ProgramBinaryCacheGLES3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starting a device overwrites the global capabilities, so they are kept here and put back
        // in TearDown for the tests that follow.
        saved = GetGLESCapabilities();
        char pattern[] = "/tmp/norva-binary-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Must be set before a device starts, because Mesa looks the folder up when it opens its
        // own cache.
        setenv("MESA_SHADER_CACHE_DIR", (root + "/mesa").c_str(), 1);
        SetUserCachesDirectory(root + "/caches");
    }
    void TearDown() override
    {
        // The device stops first, while its cache folder still exists. Only then is the folder
        // forgotten and deleted.
        host.Stop();
        SetUserCachesDirectory(std::string());
        SetUpProgramBinaryCache(GetGLESCapabilities());
        GetGLESCapabilities() = saved;
        if (!root.empty())
            DeleteFileOrDirectory(root);
        unsetenv("MESA_SHADER_CACHE_DIR");
    }

    // Replaces the running device, if there is one, with a new one over the same folders. False
    // can mean either no context or no program binaries, so tests skip if the first start fails.
    bool StartDevice()
    {
        host.Stop();
        return host.Start(3, 32, 32) && GetGLESCapabilities().hasProgramBinaryCache;
    }

    // Builds the programs and the fog variant; answers their GL programs.
    static std::vector<unsigned> BuildPrograms(std::vector<std::unique_ptr<GpuProgram>>& programs)
    {
        std::vector<unsigned> names;
        for (const char* text : {kProgram3, kOtherProgram3})
        {
            CreateGpuProgramOutput output;
            // The caller's vector keeps the programs alive, because the GL names returned are only
            // valid as long as their owners exist.
            programs.emplace_back(GetGfxDevice().CreateGpuProgram(text, output));
            GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*programs.back());
            names.push_back(glsl.GetGLProgram(0));
            // Compares addresses, not texts, which works because the list holds the arrays
            // themselves. Only the first program gets a fog variant, so the names come out as its
            // variant 0, its variant 1 and then the second program.
            if (text == kProgram3)
            {
                GpuProgramParameters fog;
                EXPECT_EQ(glsl.CreateFogVariant(1, fog, *output.channelBinding), 1);
                names.push_back(glsl.GetGLProgram(1));
            }
        }
        return names;
    }

    std::set<std::string> CacheFiles()
    {
        std::set<std::string> files;
        ListDirectory(GetProgramBinaryCacheFolder(), files);
        return files;
    }

    GLESDeviceHost host;
    GfxCapabilitiesGLES saved;
    std::string root;
};

GLint LinkStatus(unsigned program)
{
    // Starts at 0, so a query that fails counts as not linked.
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked;
}
}

TEST_F(ProgramBinaryCacheGLES3Test, ASecondDeviceLinksEveryProgramFromBinaries)
{
    if (!StartDevice())
        GTEST_SKIP() << "no GLES 3 context with program binaries";
    EXPECT_EQ(GetProgramBinaryCacheFolder(), root + "/caches/NorvaShaderCache/");
    {
        // The block ends before the next start, so these programs are destroyed while their own
        // device is still running.
        std::vector<std::unique_ptr<GpuProgram>> programs;
        ClearRecentGLESCalls();
        BuildPrograms(programs);
        // Three linked programs of two shaders each make six compilations, and each program leaves
        // one file.
        EXPECT_EQ(RecordedCalls("glCompileShader").size(), 6u);
    }
    EXPECT_EQ(CacheFiles().size(), 3u);

    // The first start proved that binaries are available, so a failure now is an error and no
    // longer a reason to skip.
    ASSERT_TRUE(StartDevice());
    std::vector<std::unique_ptr<GpuProgram>> programs;
    ClearRecentGLESCalls();
    const std::vector<unsigned> names = BuildPrograms(programs);
    EXPECT_TRUE(RecordedCalls("glCompileShader").empty());
    ASSERT_EQ(names.size(), 3u);
    for (unsigned name : names)
    {
        EXPECT_EQ(LinkStatus(name), GL_TRUE);
        GLint shaders = -1;
        glGetProgramiv(name, GL_ATTACHED_SHADERS, &shaders);
        EXPECT_EQ(shaders, 0);
    }
    EXPECT_GE(glGetUniformLocation(names[0], "_Tint"), 0);
}

TEST_F(ProgramBinaryCacheGLES3Test, BrokenAndShortFilesAreCompiledAndRewritten)
{
    if (!StartDevice())
        GTEST_SKIP() << "no GLES 3 context with program binaries";
    // The length is given because the text contains zero bytes, at which a plain string
    // constructor would stop. It counts 4 leading bytes and 20 characters.
    const std::string junk("\x01\x00\x00\x00not a program binary", 24);
    // Three kinds of damage: 24 bytes of junk, a file that ends after 4 bytes, and an empty one.
    for (const std::string& bytes : {junk, std::string("\x01\x00\x00\x00", 4), std::string()})
    {
        SCOPED_TRACE(bytes.size());
        {
            // Makes sure a valid file exists to be damaged. The first pass compiles and stores it;
            // later passes find the one rewritten by the pass before.
            CreateGpuProgramOutput output;
            std::unique_ptr<GpuProgram> program(GetGfxDevice().CreateGpuProgram(kOtherProgram3, output));
        }
        const std::set<std::string> files = CacheFiles();
        ASSERT_EQ(files.size(), 1u);
        ASSERT_TRUE(WriteBufferToFile(bytes.data(), bytes.size(), *files.begin()));
        ClearRecentGLESCalls();
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> program(GetGfxDevice().CreateGpuProgram(kOtherProgram3, output));
        // Both shaders are compiled again, so nothing from the damaged file was accepted.
        EXPECT_EQ(RecordedCalls("glCompileShader").size(), 2u);
        EXPECT_EQ(LinkStatus(static_cast<GlslGpuProgramGLES&>(*program).GetGLProgram(0)), GL_TRUE);
        std::string rewritten;
        ASSERT_TRUE(ReadWholeFileToString(rewritten, *files.begin()));
        // The junk is the longest of the three contents, so a larger file must be newly written in
        // every pass.
        EXPECT_GT(rewritten.size(), junk.size());
        EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
    }
}
