// GPU skinning of the OpenGL ES 3.0 device with transform feedback: a generated
// vertex shader blends each source vertex's bone matrices and writes positions,
// normals and tangents straight into the skinned mesh's vertex buffer, with
// rasterisation off. Bone matrices reach the shader through a uniform array, a
// uniform buffer or a float texture, chosen by bone count and device limits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GPUSkinningInfo.h"

class DataBufferGLES30;

enum TFMethodKind
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// How the bone matrices (three rows of four floats a bone) reach the shader.
class TFMethod
{
public:
    explicit TFMethod(TFMethodKind kind)
        : m_Kind(kind)
    {
    }
    virtual ~TFMethod() = default;
    // Room for floatCount floats of poses.
    virtual float* BeginPoseUpload(int floatCount) = 0;
    virtual void EndPoseUpload() = 0;
    // Binds the poses to the program's bone uniform (location, or block index).
    virtual void Bind(int location) = 0;
    virtual void Unbind() = 0;
    virtual bool Supports(int alignedBoneCount) const = 0;
    TFMethodKind GetKind() const { return m_Kind; }

private:
    TFMethodKind m_Kind;
};

// The poses as one uniform vec4 array.
class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod()
        : TFMethod(kTFMethodUniform)
    {
    }
    float* BeginPoseUpload(int floatCount) override;
    void EndPoseUpload() override {}
    void Bind(int location) override;
    void Unbind() override {}
    bool Supports(int alignedBoneCount) const override;

private:
    std::vector<float> m_Poses;
};

// The poses in a pooled uniform buffer, a fresh one every upload.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod()
        : TFMethod(kTFMethodUniformBuffer)
    {
    }
    ~UniformBufferTFMethod() override;
    float* BeginPoseUpload(int floatCount) override;
    void EndPoseUpload() override;
    void Bind(int location) override;
    void Unbind() override;
    bool Supports(int alignedBoneCount) const override;

private:
    DataBufferGLES30* m_Buffer = nullptr;
    int m_Size = 0;
    bool m_Mapped = false;
};

// The poses as a 3-texel-wide float texture (a row per bone), three textures
// used in turn.
class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* BeginPoseUpload(int floatCount) override;
    void EndPoseUpload() override;
    void Bind(int location) override;
    void Unbind() override;
    bool Supports(int alignedBoneCount) const override;

private:
    unsigned m_Textures[3] = {};
    int m_Current = 0;
    int m_Rows = 0;
    int m_AllocatedRows[3] = {};
};

// A linked skinning program and where its inputs are.
struct TransformFeedbackProgramEntry
{
    unsigned program = 0;
    unsigned vertexShader = 0;
    int boneLocation = -1; // block index for the uniform-buffer method
    int vertexLocation = -1, normalLocation = -1, tangentLocation = -1, boneIndicesLocation = -1, boneWeightsLocation = -1;
};

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    TransformFeedbackSkinningInfo() = default;
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const void* influences, bool force) override;
    void UpdateBonePoses(int boneCount, const Matrix4x4f* poses) override;
    void Skin(bool last) override;

    // Floats of one interleaved source vertex: its own, then its bone influence.
    int GetSourceFloatsPerVertex() const;
    int GetAlignedBoneCount() const { return m_AlignedBoneCount; }
    const TFMethod* GetMethod() const { return m_Method.get(); }
    const TransformFeedbackProgramEntry* GetProgramEntry() const { return m_Entry; }
    unsigned GetSourceBuffer() const { return m_SourceBuffer; }
    unsigned GetVertexArray() const { return m_VertexArray; }

    // Draws the skinning into the destination buffer (the queue calls this).
    void SkinWithTransformFeedback();

private:
    // Makes or grows the source buffer; true when it is new or grew.
    bool EnsureSourceBuffer();
    // Uploads the source vertices with bone indices the current bones cannot
    // serve replaced by bone 0 (reported once).
    void UploadSource();
    void UploadPoses(int boneCount, const Matrix4x4f* poses);
    void PrepareProgram();
    uint64_t GetProgramKey() const;

    unsigned m_SourceBuffer = 0;
    int m_SourceCapacity = 0;
    std::unique_ptr<TFMethod> m_Method;
    int m_AlignedBoneCount = 0;
    unsigned m_VertexArray = 0;
    unsigned m_TransformFeedback = 0;
    const TransformFeedbackProgramEntry* m_Entry = nullptr;
    // The interleaved source as given, and the bone count it was last sent for.
    std::vector<uint8_t> m_Source;
    int m_BoneCount = 0;
    int m_SourceBoneCount = -1;
};

// The skinning vertex shader text for a channel mask (bit 0 position, 1 normal,
// 5 tangent), bones per vertex, method and aligned bone count.
std::string GenerateTransformFeedbackVertexShader(uint32_t channelMask, int bonesPerVertex, TFMethodKind method,
                                                  int alignedBoneCount);
// Bone counts are rounded up to a multiple of 8.
int AlignBoneCount(int boneCount);
// Runs every queued skinning with rasterisation off and empties the queue.
void RunPendingTransformFeedbackSkins();
int GetPendingTransformFeedbackSkinCount();
// Deletes every cached skinning program and the shared fragment shader.
void ClearTransformFeedbackPrograms();
int GetTransformFeedbackProgramCount();
