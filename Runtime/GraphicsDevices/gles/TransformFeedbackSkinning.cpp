// Transform-feedback skinning: the generated skinning programs, the three ways
// of passing bone matrices, and the queue that runs the skinning draws.
#include "Runtime/GraphicsDevices/gles/TransformFeedbackSkinning.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/DataBufferGLES30.h"
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// OpenGL ES links a program only when it has a fragment shader too, so the skinning programs share
// this trivial one. Its colour is never seen, because the draws run with GL_RASTERIZER_DISCARD
// enabled.
const char kFragmentShader[] =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// Keyed by GetProgramKey and shared by the skinning infos whose key is equal. The infos keep
// pointers to entries in m_Entry, which works because inserting into a std::map does not move the
// entries it already holds.
std::map<uint64_t, TransformFeedbackProgramEntry> s_Programs;
unsigned s_FragmentShader = 0;

// Queued skinning, ordered by program so consecutive draws share one.
std::map<std::pair<unsigned, unsigned>, TransformFeedbackSkinningInfo*> s_Pending;
// Changed together with s_Pending: raised only when an insert really happens, lowered when a
// destructor erases a queued entry, zeroed when the queue has run.
int s_PendingCount = 0;

// Staging of the methods that do not map their storage.
std::vector<float> s_UniformBufferStaging;
// Both staging vectors are shared by the instances of their method, so a BeginPoseUpload must be
// followed by its own EndPoseUpload before another instance begins. UploadPoses keeps to this by
// doing both in one call.
std::vector<float> s_TextureStaging;

// Bits of the channel mask. Together with bit 0 for the position they decide which attributes the
// generated shader reads, which varyings are captured and how the vertex array is laid out, so
// these places must agree.
const uint32_t kNormalBit = 1u << 1;
const uint32_t kTangentBit = 1u << 5;

// The GLES device behind the engine's device, for the texture binding the
// texture method makes behind its unit records.
GfxDeviceGLES* GetDeviceGLES()
{
    // Returns null when there is no device or its renderer is not a GLES one. Callers must then
    // set GL state directly, as TakeTextureUnit0 does.
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    const int renderer = device.GetRenderer();
    return renderer == kGfxRendererOpenGLES30 || renderer == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES*>(&device)
                                                                                    : nullptr;
}

// Unit 0 becomes the active unit and its record forgets what it holds.
void TakeTextureUnit0()
{
    if (GfxDeviceGLES* device = GetDeviceGLES())
    {
        device->ActivateTextureUnit(0);
        device->ForgetTextureBinding(0);
    }
    else
    {
        GLES_CALL(glActiveTexture(GL_TEXTURE0));
    }
}

// Reads at most 512 bytes of the log into a zeroed buffer of 513. The length is clamped, so a
// failed query that leaves it at 0 gives an empty string.
std::string ShaderLog(unsigned handle, bool program)
{
    char log[513] = {};
    GLsizei length = 0;
    if (program)
        GLES_CALL(glGetProgramInfoLog(handle, 512, &length, log));
    else
        GLES_CALL(glGetShaderInfoLog(handle, 512, &length, log));
    return std::string(log, size_t(std::clamp(length, 0, 512)));
}

// The result is the compile status. The shader is not deleted on failure, so the caller can still
// read its log and must then delete it.
bool Compile(unsigned shader, const std::string& text)
{
    const char* source = text.c_str();
    GLES_CALL(glShaderSource(shader, 1, &source, nullptr));
    GLES_CALL_RECORDED(glCompileShader, GLuint(shader));
    GLint status = 0;
    GLES_CALL(glGetShaderiv(shader, GL_COMPILE_STATUS, &status));
    return status != 0;
}

// Resets the entry to its defaults after freeing the GL objects. Program 0 is what PrepareProgram
// takes as the mark of a failed build, so an entry left in the map after this call stays failed.
void DeleteTransformFeedbackProgram(TransformFeedbackProgramEntry& entry)
{
    if (entry.program != 0)
    {
        // The tracked current program must be dropped before the delete. GL may hand the same name
        // out again, and a stale record would then match a different program.
        if (GetCurrentGLProgram() == entry.program)
            ResetCurrentGLProgram();
        GLES_CALL(glDeleteProgram(entry.program));
    }
    if (entry.vertexShader != 0)
        GLES_CALL(glDeleteShader(entry.vertexShader));
    entry = TransformFeedbackProgramEntry();
}
}

// Rounds up to a multiple of 8: 1 gives 8, 8 stays 8, 9 gives 16, and a negative count gives 0. As
// the aligned count is compiled into the shader, rounding lets nearby bone counts share one
// program.
int AlignBoneCount(int boneCount) { return (std::max(boneCount, 0) + 7) / 8 * 8; }

// The poses stay in this instance until Bind sends them at draw time. Skinning is queued, so
// shared staging would be overwritten by the next info's upload before the draw. The size is kept
// exact because Bind derives its vec4 count from it: 24 bones are 288 floats, sent as 72 vectors.
float* UniformTFMethod::BeginPoseUpload(int floatCount)
{
    if (int(m_Poses.size()) != floatCount)
        m_Poses.resize(size_t(floatCount));
    return m_Poses.data();
}

void UniformTFMethod::Bind(int location)
{
    GLES_CALL_RECORDED(glUniform4fv, GLint(location), GLsizei(m_Poses.size() / 4), static_cast<const GLfloat*>(m_Poses.data()));
}

// A bone takes three vec4 uniforms, and ten vectors are held back from the limit. With 1024
// components that is (256 - 10) / 3 = 82, so 80 aligned bones fit and 88 do not. UpdateBonePoses
// repeats this test when it picks a method, so change both together.
bool UniformTFMethod::Supports(int alignedBoneCount) const
{
    return alignedBoneCount < (GetGLESCapabilities().maxVertexUniformComponents / 4 - 10) / 3;
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

// Takes a new pool buffer for each upload and gives back one that was never drawn. The caller gets
// mapped memory when mapping is enabled and succeeds, otherwise the shared staging; m_Mapped tells
// EndPoseUpload which of the two to finish.
float* UniformBufferTFMethod::BeginPoseUpload(int floatCount)
{
    m_Size = 4 * floatCount;
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    m_Buffer = DataBufferPoolGLES30::Get().Acquire(m_Size, DataBufferBinding::UniformDynamic);
    m_Mapped = false;
    if (GetGLESCapabilities().bufferUpdatesByMapping)
    {
        // Invalidating discards the old contents, so the whole range has to be written.
        // UploadPoses does this by filling the padding bones as well.
        if (float* mapped = static_cast<float*>(m_Buffer->Map(0, m_Size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT)))
        {
            m_Mapped = true;
            return mapped;
        }
    }
    if (int(s_UniformBufferStaging.size()) < floatCount)
        s_UniformBufferStaging.resize(size_t(floatCount));
    return s_UniformBufferStaging.data();
}

void UniformBufferTFMethod::EndPoseUpload()
{
    if (m_Buffer == nullptr)
        return;
    if (m_Mapped)
        m_Buffer->Unmap();
    else
        m_Buffer->UploadSubData(0, m_Size, s_UniformBufferStaging.data());
    m_Buffer->MarkUpdated();
}

// The location is ignored: PrepareProgram ties the block to binding point 0, and the buffer is
// bound to that same point here.
void UniformBufferTFMethod::Bind(int)
{
    if (m_Buffer != nullptr)
        GLES_CALL_RECORDED(glBindBufferBase, GLenum(GL_UNIFORM_BUFFER), GLuint(0), GLuint(m_Buffer->GetName()));
}

// A buffer serves one draw. RecordRender must come while the buffer is still held, before Release
// returns it to the pool, and the cleared pointer keeps the destructor and the next
// BeginPoseUpload from releasing it twice.
void UniformBufferTFMethod::Unbind()
{
    if (m_Buffer == nullptr)
        return;
    m_Buffer->RecordRender();
    m_Buffer->Release();
    m_Buffer = nullptr;
}

// A bone is three vec4, 48 bytes. A block limit of 16384 bytes holds 341 bones, so the largest
// aligned count that passes is 336.
bool UniformBufferTFMethod::Supports(int alignedBoneCount) const
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    return caps.allowUniformBufferSkinning && caps.maxUniformBlockSize / 48 >= alignedBoneCount;
}

TextureTFMethod::TextureTFMethod()
    : TFMethod(kTFMethodTexture)
{
    GLES_CALL(glGenTextures(3, m_Textures));
}

TextureTFMethod::~TextureTFMethod() { GLES_CALL(glDeleteTextures(3, m_Textures)); }

// The texture has one row per bone and three RGBA texels per row, which is 12 floats. 24 bones
// give 288 floats and 24 rows, and this is why Supports compares the bone count with the texture
// size limit.
float* TextureTFMethod::BeginPoseUpload(int floatCount)
{
    m_Rows = floatCount / 12;
    if (int(s_TextureStaging.size()) < floatCount)
        s_TextureStaging.resize(size_t(floatCount));
    return s_TextureStaging.data();
}

void TextureTFMethod::EndPoseUpload()
{
    TakeTextureUnit0();
    GLES_CALL(glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]));
    if (m_AllocatedRows[m_Current] < m_Rows)
    {
        // RGBA32F cannot be linearly filtered in core GLES 3.0, and only level 0 is given. Without
        // nearest filtering and the level range of 0 to 0 the texture could be incomplete, and the
        // shader would not read the bones.
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0));
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
        GLES_CALL_RECORDED(glTexImage2D, GLenum(GL_TEXTURE_2D), GLint(0), GLint(GL_RGBA32F), GLsizei(3), GLsizei(m_Rows),
                           GLint(0), GLenum(GL_RGBA), GLenum(GL_FLOAT), static_cast<const void*>(s_TextureStaging.data()));
    }
    else
    {
        GLES_CALL_RECORDED(glTexSubImage2D, GLenum(GL_TEXTURE_2D), GLint(0), GLint(0), GLint(0), GLsizei(3), GLsizei(m_Rows),
                           GLenum(GL_RGBA), GLenum(GL_FLOAT), static_cast<const void*>(s_TextureStaging.data()));
    }
    m_AllocatedRows[m_Current] = m_Rows;
    GLES_CALL(glBindTexture(GL_TEXTURE_2D, 0));
}

void TextureTFMethod::Bind(int)
{
    TakeTextureUnit0();
    GLES_CALL(glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]));
}

// Unit 0 is still active from Bind. Moving to the next of the three textures happens only here, so
// upload, bind and unbind of one skinning use the same texture, and the next upload does not write
// into the one just drawn from.
void TextureTFMethod::Unbind()
{
    GLES_CALL(glBindTexture(GL_TEXTURE_2D, 0));
    m_Current = (m_Current + 1) % 3;
}

bool TextureTFMethod::Supports(int alignedBoneCount) const { return GetGLESCapabilities().maxTextureSize >= alignedBoneCount; }

// Builds the shader text from the same values that make up the program key. Anything new that
// changes the text must therefore go into GetProgramKey too, or two different shaders would share
// one cached program.
std::string GenerateTransformFeedbackVertexShader(uint32_t channelMask, int bonesPerVertex, TFMethodKind method,
                                                  int alignedBoneCount)
{
    const bool normal = (channelMask & kNormalBit) != 0;
    const bool tangent = (channelMask & kTangentBit) != 0;
    std::string t;
    t.reserve(2048);
    t += "#version 300 es\n\nconst int max_bone_count = ";
    t += std::to_string(alignedBoneCount);
    t += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float half_texel = 0.5 * "
         "max_bone_count_inv; \n"
         "in vec3 in_vertex;\n";
    if (normal)
        t += "in vec3 in_normal;\n";
    if (tangent)
        t += "in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        t += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        t += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        t += "in int in_boneIndices;\n";
    t += "out vec3 out_pos;\n";
    if (normal)
        t += "out vec3 out_normal;\n";
    if (tangent)
        t += "out vec4 out_tangent;\n";
    t += "\n";
    // Each case defines GET_MATRIX but leaves its mat4( open after three rows. The text appended
    // after the switch adds the fourth vector and closes the parentheses, so a new method must end
    // its macro in the same way.
    switch (method)
    {
    case kTFMethodUniformBuffer:
        t += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n#define GET_MATRIX(idx) "
             "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
        break;
    // The coordinates hit texel centres. Across three texels these are about 1/6, 3/6 and 5/6.
    // Down the rows, bone 2 of 8 reads 2/8 + 0.5/8 = 0.3125, which is the middle of row 2.
    case kTFMethodTexture:
        // A vertex shader's samplers default to low precision, which drivers may
        // take as half floats: the bones are read at full precision.
        t += "uniform highp sampler2D bones;\n#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
        break;
    default:
        t += "uniform vec4 bones[max_bone_count*3];\n#define GET_MATRIX(idx) "
             "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
        break;
    }
    t += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    // The first influence is applied without a test, while the others are skipped at weight 0,
    // which saves fetching their matrices. With any bone number other than 2 or 4 the vertex
    // follows a single bone with no weight.
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        t += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            t += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
    {
        t += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // The vec4 passed to mat4 are rows of the bone matrix but become its columns, so the matrix is
    // transposed. Multiplying with the vector on the left undoes that: each result component is
    // the dot product of the vector with one original row.
    t += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w at 0 the translation has no effect on directions. The tangent's own w is passed
    // through unchanged instead of being skinned.
    if (normal)
        t += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangent)
        t += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    t += "}\n";
    return t;
}

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    // A queued skinning must not outlive its record.
    for (auto it = s_Pending.begin(); it != s_Pending.end();)
    {
        if (it->second == this)
        {
            it = s_Pending.erase(it);
            --s_PendingCount;
        }
        else
        {
            ++it;
        }
    }
    if (m_SourceBuffer != 0)
        GLES_CALL(glDeleteBuffers(1, &m_SourceBuffer));
    if (m_VertexArray != 0)
        GLES_CALL(glDeleteVertexArrays(1, &m_VertexArray));
    if (m_TransformFeedback != 0)
        GLES_CALL(glDeleteTransformFeedbacks(1, &m_TransformFeedback));
}

// The influence is two weights and two indices (4 floats), four and four (8), or one index (1),
// all 4 bytes wide. A stride of 40 with four bones gives 10 + 8 = 18, a record of 72 bytes.
// UpdateSourceData computes the same record in bytes and must stay in step.
int TransformFeedbackSkinningInfo::GetSourceFloatsPerVertex() const
{
    const int influence = m_BonesPerVertex == 2 ? 4 : m_BonesPerVertex == 4 ? 8 : 1;
    return m_Stride / 4 + influence;
}

// Answers true when the buffer is new or was given larger storage, since its contents are then
// undefined and must be sent again. Storage is not reallocated here when fewer bytes are needed.
bool TransformFeedbackSkinningInfo::EnsureSourceBuffer()
{
    bool changed = false;
    if (m_SourceBuffer == 0)
    {
        GLES_CALL(glGenBuffers(1, &m_SourceBuffer));
        changed = true;
    }
    const int bytes = GetSourceFloatsPerVertex() * m_VertexCount * 4;
    if (m_SourceCapacity < bytes)
    {
        GLES_CALL(glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer));
        GLES_CALL_RECORDED(glBufferData, GLenum(GL_UNIFORM_BUFFER), GLsizeiptr(bytes), static_cast<const void*>(nullptr),
                           GLenum(GL_STATIC_DRAW));
        GLES_CALL(glBindBuffer(GL_UNIFORM_BUFFER, 0));
        m_SourceCapacity = bytes;
        changed = true;
    }
    return changed;
}

// Interleaves each vertex with its influence into m_Source and uploads it. Without force it does
// nothing while the buffer is still large enough, so changed vertices of the same size need force.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool force)
{
    if (!EnsureSourceBuffer() && !force)
        return;
    if (vertices == nullptr || influences == nullptr || m_VertexCount <= 0)
        return;
    const int own = m_Stride / 4 * 4;
    const int influence = m_BonesPerVertex == 2 ? 16 : m_BonesPerVertex == 4 ? 32 : 4;
    const int record = own + influence;
    m_Source.resize(size_t(record) * size_t(m_VertexCount));
    const uint8_t* vertex = static_cast<const uint8_t*>(vertices);
    const uint8_t* weights = static_cast<const uint8_t*>(influences);
    for (int v = 0; v < m_VertexCount; ++v)
    {
        uint8_t* out = m_Source.data() + size_t(record) * size_t(v);
        std::memcpy(out, vertex + size_t(m_Stride) * size_t(v), size_t(own));
        std::memcpy(out + own, weights + size_t(influence) * size_t(v), size_t(influence));
    }
    UploadSource();
}

// Works on a copy, so m_Source keeps the indices as they were given. When the bone count later
// grows, an index that was replaced by 0 becomes valid again at the next upload.
void TransformFeedbackSkinningInfo::UploadSource()
{
    if (m_Source.empty() || m_SourceBuffer == 0)
        return;
    std::vector<uint8_t> data(m_Source);
    const int own = m_Stride / 4 * 4;
    const int bones = m_BonesPerVertex == 2 ? 2 : m_BonesPerVertex == 4 ? 4 : 1;
    // One index, or the weights first and then the indices.
    const int indexOffset = own + (bones == 1 ? 0 : 4 * bones);
    const size_t record = data.size() / size_t(m_VertexCount);
    bool outOfRange = false;
    // Before the first poses arrive the bone count is 0 and the indices go up unchecked.
    // UpdateBonePoses then sees that the count differs from m_SourceBoneCount and uploads them
    // again, this time checked.
    if (m_BoneCount > 0)
    {
        for (size_t v = 0; v < size_t(m_VertexCount); ++v)
        {
            uint8_t* indices = data.data() + record * v + size_t(indexOffset);
            for (int b = 0; b < bones; ++b)
            {
                int32_t index = 0;
                std::memcpy(&index, indices + 4 * b, 4);
                // The limit is the real bone count, not the aligned one. With 20 bones aligned to
                // 24, index 21 would read an identity padding matrix and leave the vertex
                // unskinned, so it becomes 0.
                if (index >= 0 && index < m_BoneCount)
                    continue;
                outOfRange = true;
                index = 0;
                std::memcpy(indices + 4 * b, &index, 4);
            }
        }
    }
    if (outOfRange)
        ErrorString(FormatString("GPU skinning: bone indices outside the %d bones are skinned by bone 0", m_BoneCount));
    m_SourceBoneCount = m_BoneCount;
    GLES_CALL(glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer));
    if (GetGLESCapabilities().bufferDataInsteadOfSubData)
        GLES_CALL_RECORDED(glBufferData, GLenum(GL_UNIFORM_BUFFER), GLsizeiptr(data.size()),
                           static_cast<const void*>(data.data()), GLenum(GL_STATIC_DRAW));
    else
        GLES_CALL_RECORDED(glBufferSubData, GLenum(GL_UNIFORM_BUFFER), GLintptr(0), GLsizeiptr(data.size()),
                           static_cast<const void*>(data.data()));
    GLES_CALL(glBindBuffer(GL_UNIFORM_BUFFER, 0));
}

void TransformFeedbackSkinningInfo::UpdateBonePoses(int boneCount, const Matrix4x4f* poses)
{
    if (boneCount <= 0 || poses == nullptr)
        return;
    const int aligned = AlignBoneCount(boneCount);
    // The aligned count is compiled into the shader, so a new one needs another program. Deleting
    // the vertex array is what makes PrepareProgram run again. Going from 17 to 20 bones stays at
    // 24 and rebuilds nothing, while 25 moves to 32.
    if (m_Method && aligned != m_AlignedBoneCount)
    {
        if (!m_Method->Supports(aligned))
            m_Method.reset();
        if (m_VertexArray != 0)
            GLES_CALL(glDeleteVertexArrays(1, &m_VertexArray));
        m_VertexArray = 0;
    }
    m_AlignedBoneCount = aligned;
    if (!m_Method)
    {
        const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
        // Tries plain uniforms, then a uniform buffer, and takes the texture when neither fits. A
        // method already chosen is kept as long as it supports the new count, even if an earlier
        // choice would fit again.
        if (aligned < (caps.maxVertexUniformComponents / 4 - 10) / 3)
            m_Method.reset(new UniformTFMethod());
        else if (caps.allowUniformBufferSkinning && caps.maxUniformBlockSize / 48 >= aligned)
            m_Method.reset(new UniformBufferTFMethod());
        else
            m_Method.reset(new TextureTFMethod());
        if (m_VertexArray != 0)
            GLES_CALL(glDeleteVertexArrays(1, &m_VertexArray));
        m_VertexArray = 0;
    }
    // Indices checked against another bone count are checked again.
    m_BoneCount = boneCount;
    if (m_SourceBoneCount != boneCount)
        UploadSource();
    UploadPoses(boneCount, poses);
    PrepareProgram();
}

// Writes the top three rows of each column-major matrix, so the translation lands in the fourth
// float of every row. Row 1 of bone 2 starts at float 24 + 4 = 28, which is vec4 number 7, and the
// shader reads it as 2*3 + 1.
void TransformFeedbackSkinningInfo::UploadPoses(int boneCount, const Matrix4x4f* poses)
{
    float* staging = m_Method->BeginPoseUpload(12 * m_AlignedBoneCount);
    if (staging == nullptr)
        return;
    for (int i = 0; i < m_AlignedBoneCount; ++i)
    {
        float* bone = staging + 12 * i;
        // Bones past the count are padding: identity, never garbage.
        static const Matrix4x4f kIdentity;
        const float* m = i < boneCount ? poses[i].GetPtr() : kIdentity.GetPtr();
        for (int row = 0; row < 3; ++row)
        {
            bone[4 * row + 0] = m[row];
            bone[4 * row + 1] = m[4 + row];
            bone[4 * row + 2] = m[8 + row];
            bone[4 * row + 3] = m[12 + row];
        }
    }
    m_Method->EndPoseUpload();
}

// The fields do not overlap as long as the mask fits 16 bits, the bones per vertex 3 bits (16 to
// 18) and the method kind 6 bits (19 to 24). The aligned count takes the bits from 25 up.
uint64_t TransformFeedbackSkinningInfo::GetProgramKey() const
{
    return uint64_t(m_ChannelMask) + (uint64_t(m_BonesPerVertex) << 16) + (uint64_t(m_Method->GetKind()) << 19) +
           (uint64_t(m_AlignedBoneCount) << 25);
}

// Finds or builds the program for the current key, then records the vertex array that matches it.
// An existing vertex array means that both are up to date, so whatever changes the key must delete
// the array first.
void TransformFeedbackSkinningInfo::PrepareProgram()
{
    if (m_VertexArray != 0 || !m_Method)
        return;
    const uint64_t key = GetProgramKey();
    auto found = s_Programs.find(key);
    if (found == s_Programs.end())
    {
        TransformFeedbackProgramEntry entry;
        // A program that fails is kept as a failed entry, so it is not built
        // again every frame.
        found = s_Programs.emplace(key, entry).first;
        if (s_FragmentShader == 0)
        {
            const unsigned shader = GLES_CALL(glCreateShader(GL_FRAGMENT_SHADER));
            if (!Compile(shader, kFragmentShader))
            {
                PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s",
                             ShaderLog(shader, false).c_str());
                GLES_CALL(glDeleteShader(shader));
                // Here the entry is removed rather than kept as failed, because the fault lies in
                // the shared fragment shader and not in this key. The next call tries again.
                s_Programs.erase(found);
                m_Entry = nullptr;
                return;
            }
            s_FragmentShader = shader;
        }
        TransformFeedbackProgramEntry& e = found->second;
        e.program = GLES_CALL(glCreateProgram());
        e.vertexShader = GLES_CALL(glCreateShader(GL_VERTEX_SHADER));
        const TFMethodKind kind = m_Method->GetKind();
        if (!Compile(e.vertexShader,
                     GenerateTransformFeedbackVertexShader(m_ChannelMask, m_BonesPerVertex, kind, m_AlignedBoneCount)))
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s",
                         ShaderLog(e.vertexShader, false).c_str());
            DeleteTransformFeedbackProgram(e);
        }
        else
        {
            GLES_CALL(glAttachShader(e.program, e.vertexShader));
            GLES_CALL(glAttachShader(e.program, s_FragmentShader));
            const char* varyings[3];
            int count = 0;
            // The varyings are captured interleaved in this order, position, normal, tangent, so
            // the destination vertex buffer must have the same layout. They have to be named
            // before linking to take effect.
            if (m_ChannelMask & 1u)
                varyings[count++] = "out_pos";
            if (m_ChannelMask & kNormalBit)
                varyings[count++] = "out_normal";
            if (m_ChannelMask & kTangentBit)
                varyings[count++] = "out_tangent";
            GLES_CALL(glTransformFeedbackVaryings(e.program, count, varyings, GL_INTERLEAVED_ATTRIBS));
            GLES_CALL(glLinkProgram(e.program));
            GLint linked = 0;
            GLES_CALL(glGetProgramiv(e.program, GL_LINK_STATUS, &linked));
            if (!linked)
            {
                PrintConsole("ERROR: Unable to link Transform Feedback shader! Error: \n%s", ShaderLog(e.program, true).c_str());
                DeleteTransformFeedbackProgram(e);
            }
        }
        if (e.program != 0)
        {
            if (kind == kTFMethodUniformBuffer)
            {
                // For this method boneLocation holds a block index rather than a uniform location.
                // The block is tied to binding point 0, where Bind puts the buffer.
                e.boneLocation = int(GLES_CALL(glGetUniformBlockIndex(e.program, "MtxBlock")));
                GLES_CALL(glUniformBlockBinding(e.program, GLuint(e.boneLocation), 0));
            }
            else
            {
                e.boneLocation = GLES_CALL(glGetUniformLocation(e.program, "bones"));
                if (kind == kTFMethodTexture)
                {
                    // glUniform1i acts on the current program, so it is bound first. The sampler's
                    // unit is part of the program's state, and setting it to 0 once is enough.
                    BindGLProgram(e.program);
                    GLES_CALL(glUniform1i(e.boneLocation, 0));
                }
            }
            e.vertexLocation = GLES_CALL(glGetAttribLocation(e.program, "in_vertex"));
            e.normalLocation = GLES_CALL(glGetAttribLocation(e.program, "in_normal"));
            e.tangentLocation = GLES_CALL(glGetAttribLocation(e.program, "in_tangent"));
            e.boneIndicesLocation = GLES_CALL(glGetAttribLocation(e.program, "in_boneIndices"));
            e.boneWeightsLocation = GLES_CALL(glGetAttribLocation(e.program, "in_boneWeights"));
            // Absent attributes leave errors behind.
            while (glGetError() != GL_NO_ERROR)
            {
            }
        }
    }
    m_Entry = found->second.program != 0 ? &found->second : nullptr;
    if (m_Entry == nullptr)
        return;

    const TransformFeedbackProgramEntry& e = *m_Entry;
    GLES_CALL(glGenVertexArrays(1, &m_VertexArray));
    GLES_CALL(glBindVertexArray(m_VertexArray));
    // The attribute pointers below record the buffer bound here, so the source buffer must already
    // have its name. Reallocating the storage under the same name later does not require a new
    // vertex array.
    GLES_CALL(glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer));
    const GLsizei stride = GLsizei(GetSourceFloatsPerVertex() * 4);
    auto attribute = [&](int location, int components, size_t offset) {
        if (location < 0)
            return;
        GLES_CALL(glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, stride,
                                        reinterpret_cast<const void*>(offset)));
        GLES_CALL(glEnableVertexAttribArray(GLuint(location)));
    };
    attribute(e.vertexLocation, 3, 0);
    size_t offset = 12;
    if (m_ChannelMask & kNormalBit)
    {
        attribute(e.normalLocation, 3, offset);
        offset += 12;
    }
    // The tangent follows the normal if there is one: at byte 24 with a normal, at 12 without.
    // With a stride of 40 and four bones, the weights then start at 40 and the indices at 56.
    if (m_ChannelMask & kTangentBit)
        attribute(e.tangentLocation, 4, offset);
    // The influence follows the vertex's own bytes.
    offset = size_t(m_Stride / 4 * 4);
    if (m_BonesPerVertex == 2 || m_BonesPerVertex == 4)
    {
        attribute(e.boneWeightsLocation, m_BonesPerVertex, offset);
        offset += size_t(4 * m_BonesPerVertex);
    }
    if (e.boneIndicesLocation >= 0)
    {
        const int components = m_BonesPerVertex == 2 || m_BonesPerVertex == 4 ? m_BonesPerVertex : 1;
        GLES_CALL(glVertexAttribIPointer(GLuint(e.boneIndicesLocation), components, GL_INT, stride,
                                         reinterpret_cast<const void*>(offset)));
        GLES_CALL(glEnableVertexAttribArray(GLuint(e.boneIndicesLocation)));
    }
    GLES_CALL(glBindVertexArray(0));
    GLES_CALL(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

// Queues this info and, on the last call of a batch, runs the whole queue. That happens even when
// this info has no program or destination itself, so the ones queued before it are still drawn.
void TransformFeedbackSkinningInfo::Skin(bool last)
{
    if (m_Entry != nullptr && m_VertexArray != 0 && m_DestVBO != nullptr)
    {
        if (m_TransformFeedback == 0)
            GLES_CALL(glGenTransformFeedbacks(1, &m_TransformFeedback));
        // Each info has its own transform feedback object, so queueing the same one twice with the
        // same program finds the key taken, and it is drawn and counted once.
        if (s_Pending.emplace(std::make_pair(m_Entry->program, m_TransformFeedback), this).second)
            ++s_PendingCount;
    }
    if (last)
        RunPendingTransformFeedbackSkins();
}

// Captures one output vertex per source vertex by drawing points into the destination buffer. It
// relies on RunPendingTransformFeedbackSkins to have turned rasterization off.
void TransformFeedbackSkinningInfo::SkinWithTransformFeedback()
{
    if (m_Entry == nullptr || m_VertexArray == 0 || m_DestVBO == nullptr)
        return;
    if (GetGLESCapabilities().isMaliEmulator)
        GLES_CALL(glFlush());
    const unsigned target = static_cast<GLES3VBO*>(m_DestVBO)->GetTransformFeedbackTarget();
    // The indexed buffer binding belongs to the transform feedback object, so the object is bound
    // before its target. Likewise the program comes before the method's Bind, because glUniform4fv
    // writes to the current program.
    GLES_CALL(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, m_TransformFeedback));
    GLES_CALL_RECORDED(glBindBufferBase, GLenum(GL_TRANSFORM_FEEDBACK_BUFFER), GLuint(0), GLuint(target));
    BindGLProgram(m_Entry->program);
    m_Method->Bind(m_Entry->boneLocation);
    GLES_CALL(glBindVertexArray(m_VertexArray));
    GLES_CALL(glBeginTransformFeedback(GL_POINTS));
    GLES_CALL_RECORDED(glDrawArrays, GLenum(GL_POINTS), GLint(0), GLsizei(m_VertexCount));
    GLES_CALL(glEndTransformFeedback());
    GLES_CALL(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0));
    m_Method->Unbind();
    GLES_CALL(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0));
}

// Draws the queue in program order, then clears it and the GL bindings the draws used, so later
// rendering does not inherit them. Rasterization must be enabled again, or nothing drawn
// afterwards would appear.
void RunPendingTransformFeedbackSkins()
{
    GLES_CALL(glEnable(GL_RASTERIZER_DISCARD));
    for (auto& entry : s_Pending)
        entry.second->SkinWithTransformFeedback();
    s_Pending.clear();
    s_PendingCount = 0;
    GLES_CALL(glDisable(GL_RASTERIZER_DISCARD));
    GLES_CALL(glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0));
    GLES_CALL(glBindVertexArray(0));
    GLES_CALL(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0));
    GLES_CALL(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0));
}

int GetPendingTransformFeedbackSkinCount() { return s_PendingCount; }

// Frees the failed entries along with the built ones, so those keys get another attempt. Setting
// the fragment shader to 0 makes the next PrepareProgram that builds a program compile it again.
void ClearTransformFeedbackPrograms()
{
    for (auto& entry : s_Programs)
        DeleteTransformFeedbackProgram(entry.second);
    s_Programs.clear();
    if (s_FragmentShader != 0)
        GLES_CALL(glDeleteShader(s_FragmentShader));
    s_FragmentShader = 0;
}

// Counts failed entries too, since they stay in the map.
int GetTransformFeedbackProgramCount() { return int(s_Programs.size()); }
