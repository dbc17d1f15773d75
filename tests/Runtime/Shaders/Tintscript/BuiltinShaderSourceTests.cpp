// The builtin shaders as sources: each parses cleanly for the GLES 2 and GLES 3
// renderers, and each of its GLSL ES programs, split into its vertex and
// fragment halves as the GLES device splits it, passes glslangValidator for
// its language version.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevices/gles/GLSLProgramText.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"

using namespace Tintscript;

namespace
{
// Directory iteration has no specified order, so the paths are sorted to keep test runs and their
// messages in a stable order. Subdirectories are not searched.
std::vector<std::filesystem::path> BuiltinShaderFiles()
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(NORVA_BUILTIN_SHADERS))
        if (entry.path().extension() == ".shader")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk, with no newline translation. A file that
    // can't be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flattens the error entries into strings that PrintToString can show when an expectation fails.
std::vector<std::string> Messages(const ShaderErrors& errors)
{
    std::vector<std::string> messages;
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
        messages.push_back(entry.message + " at line " + std::to_string(entry.line));
    return messages;
}

// Runs the validator on one stage; its output when it refuses the text.
std::string Validate(const std::filesystem::path& file, const std::string& text)
{
    {
        // The inner scope closes the stream, so the text is flushed to disk before the validator
        // opens the file.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    const std::filesystem::path log = file.string() + ".log";
    // The validator picks the stage from the file extension, so callers must pass a .vert or .frag
    // path. The quotes allow spaces in paths, and 2>&1 puts both output streams in the log.
    const std::string command =
        std::string(NORVA_GLSLANG_VALIDATOR) + " \"" + file.string() + "\" > \"" + log.string() + "\" 2>&1";
    if (std::system(command.c_str()) == 0)
        return std::string();
    // The added newline and source keep the result non-empty even when the log is empty, so a
    // refusal can't be mistaken for the empty string that means success.
    return ReadFile(log) + "\n" + text;
}

TEST(BuiltinShaderSources, ParseCleanlyForBothGLESRenderers)
{
    const std::vector<std::filesystem::path> files = BuiltinShaderFiles();
    // Without a minimum count, an empty directory would let the loop below pass with nothing
    // checked.
    ASSERT_GE(files.size(), 10u);
    for (const std::filesystem::path& path : files)
    {
        const std::string text = ReadFile(path);
        for (int renderer : {int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)})
        {
            ShaderErrors errors;
            std::unique_ptr<ParserShader> shader = ParseShaderSource(text.data(), text.size(), renderer, errors);
            EXPECT_NE(shader, nullptr) << path.filename();
            EXPECT_TRUE(errors.GetEntries().empty()) << path.filename() << " " << testing::PrintToString(Messages(errors));
        }
    }
}

TEST(BuiltinShaderSources, ProgramsPassTheGLSLValidator)
{
    const std::filesystem::path scratch = std::filesystem::path(NORVA_TEST_SCRATCH) / "glsl";
    // Clears the stage files and logs of earlier runs.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    // Index 0 counts GLES 2 programs, index 1 GLES 3 programs without soft shadows.
    int validated[2] = {0, 0};
    int softOnly = 0;
    for (const std::filesystem::path& path : BuiltinShaderFiles())
    {
        const std::string source = ReadFile(path);
        ShaderErrors errors;
        // The GLES 3 renderer keeps the sub-programs of every platform.
        std::unique_ptr<ParserShader> shader = ParseShaderSource(source.data(), source.size(), kGfxRendererOpenGLES30, errors);
        ASSERT_NE(shader, nullptr) << path.filename();
        int index = 0;
        for (const std::unique_ptr<ParserSubShader>& subShader : shader->subShaders)
            for (const std::unique_ptr<ParserBasePass>& base : subShader->passes)
            {
                // The kind must be checked before the static_cast below, which does no check of
                // its own.
                if (base->GetKind() != kParserPassNormal)
                    continue;
                const ParserPass& pass = static_cast<const ParserPass&>(*base);
                // A program slot may be null, which the inner loop's condition skips.
                for (const std::unique_ptr<ParserProgram>& program : pass.programs)
                    for (size_t s = 0; program && s < program->subPrograms.size(); ++s)
                    {
                        const std::string& text = program->subPrograms[s]->text;
                        // "!!GLES3" also begins with "!!GLES", so the longer tag is tested first.
                        // It is 7 characters long, the shorter one 6, which gives the substr
                        // offsets below.
                        const bool es300 = text.rfind("!!GLES3", 0) == 0;
                        ASSERT_TRUE(es300 || text.rfind("!!GLES", 0) == 0) << path.filename() << ": " << text.substr(0, 20);
                        const std::string body = text.substr(es300 ? 7 : 6);
                        // An empty text stands in for the fragment half of the vertex program's text.
                        if (body.empty())
                            continue;
                        std::string shared = body;
                        // The first call takes the vertex section out of body and the second takes
                        // the fragment section out of what is left, so shared ends up with the
                        // code both stages need.
                        const std::string vertex = ExtractIfdefSection("VERTEX", body, shared);
                        const std::string fragment = ExtractIfdefSection("FRAGMENT", shared, shared);
                        ASSERT_FALSE(vertex.empty()) << path.filename();
                        ASSERT_FALSE(fragment.empty()) << path.filename();
                        // A #version line has to precede the other code, so it goes ahead of
                        // shared.
                        const std::string prefix = es300 ? "" : "#version 100\n";
                        // The index runs across all sub-shaders and passes of one file, so no
                        // program overwrites another's stage files.
                        const std::string stem = path.stem().string() + "-" + std::to_string(index++);
                        EXPECT_EQ(Validate(scratch / (stem + ".vert"), prefix + shared + vertex), "") << path.filename();
                        EXPECT_EQ(Validate(scratch / (stem + ".frag"), prefix + shared + fragment), "") << path.filename();
                        // Soft shadows are off on OpenGL ES 2: their variants exist for ES 3 only.
                        if (es300 && (program->subPrograms[s]->keywordMask & (uint64_t(1) << kKeywordShadowsSoft)) != 0)
                            ++softOnly;
                        else
                            ++validated[es300 ? 1 : 0];
                    }
            }
    }
    EXPECT_GE(validated[0], 10);
    // With 12 GLES 2 programs, 12 plain GLES 3 ones and 3 with soft shadows, this compares 12 with
    // 12. Counting the soft ones here would give 12 against 15.
    EXPECT_EQ(validated[0], validated[1]);
    EXPECT_GT(softOnly, 0);
}
}
