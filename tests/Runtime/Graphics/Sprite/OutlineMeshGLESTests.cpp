// The tight mesh drawn on Mesa's GLES (llvmpipe, headless) in a program that
// also links the GLU tessellator and with it the desktop GL library: both
// dispatch to the current context. The mesh is tessellated while the GLES
// context is current, drawn, read back and compared with the coverage computed
// from its triangles, and every visible pixel of the image must be drawn.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/Graphics/Sprite/SpriteOutline.h"
#include "tests/Runtime/Graphics/Sprite/OutlineTestSupport.h"

namespace
{
const char kVertexShader[] = R"(
attribute vec2 position;
uniform vec4 scaleOffset;
void main() { gl_Position = vec4(position * scaleOffset.xy + scaleOffset.zw, 0.0, 1.0); }
)";
const char kFragmentShader[] = R"(
precision mediump float;
void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
)";

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// Distance from p to the nearest triangle edge of the mesh.
float NearestEdge(const Vector2f& p, const std::vector<Vector2f>& v, const std::vector<uint32_t>& indices)
{
    float nearest = 1e30f;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        const Vector2f& a = v[indices[i]];
        const Vector2f& b = v[indices[i % 3 == 2 ? i - 2 : i + 1]];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        float t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
        t = std::min(1.0f, std::max(0.0f, t));
        nearest = std::min(nearest, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return nearest;
}

TEST(OutlineMeshGLESTest, TightMeshDrawsItsCoverage)
{
    HeadlessGLContext context(2, 96, 96);
    ASSERT_TRUE(context.IsValid()) << context.Error();
    ASSERT_TRUE(context.MakeCurrent());

    const TestImage image = LoadOutlineImage("star");
    ASSERT_EQ(image.width, 96);
    OutlineGenerator generator;
    GenerateOutline(image.pixels.data(), image.width, image.height, -1.0f, 0, true, 1, 1.0f, generator);
    std::vector<Vector2f> vertices;
    std::vector<uint32_t> indices;
    TessellateOutline(generator.paths, vertices, indices);
    ASSERT_FALSE(indices.empty());

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);

    glViewport(0, 0, 96, 96);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    // Image pixels straight onto the frame buffer's pixels.
    glUniform4f(glGetUniformLocation(program, "scaleOffset"), 2.0f / 96, 2.0f / 96, -1, -1);
    std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2f), vertices.data());
    glDrawElements(GL_TRIANGLES, GLsizei(shortIndices.size()), GL_UNSIGNED_SHORT, shortIndices.data());
    std::vector<uint8_t> pixels(96 * 96 * 4);
    glReadPixels(0, 0, 96, 96, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    int wrong = 0, drawn = 0;
    for (int y = 0; y < 96; ++y)
    {
        for (int x = 0; x < 96; ++x)
        {
            const Vector2f centre(x + 0.5f, y + 0.5f);
            const bool red = pixels[(size_t(y) * 96 + x) * 4] == 255;
            drawn += red;
            if (image.Alpha(x, y) > 0)
            {
                EXPECT_TRUE(red) << x << ", " << y;
            }
            // Centres on an edge go either way under the rasterizer's tie rule.
            if (NearestEdge(centre, vertices, indices) > 1e-3f && red != InMesh(centre, vertices, indices))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 1000);
    glDeleteProgram(program);
}
}
