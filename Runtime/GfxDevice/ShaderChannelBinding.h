// Which vertex channel feeds which shader input of a program (38 bytes; also the
// channel description that batches and vertex buffers draw with).
#pragma once

#include <cstdint>

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTangent,
    kShaderChannelCount,
};

enum
{
    kVertexCompCount = 28,
    kUnboundChannel = 255
};

class ShaderChannelBinding
{
public:
    ShaderChannelBinding();

    // Binds vertex channel source to shader input target; false (reported, nothing
    // changed) when either is outside its table.
    bool Bind(int source, int target);
    void Unbind(int target);

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    int GetSourceForTarget(int target) const { return m_Channels[target]; }
    bool IsDirectlyWired() const { return m_DirectlyWired; }

    // Default shader input of a vertex channel (0 -> 1, 1 -> 3, 2 -> 2, 3 -> 5, 4 -> 6, 5 -> 7).
    static int GetDefaultTarget(int source);

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    uint8_t m_Channels[kVertexCompCount];
    uint8_t m_EndMarker;
    bool m_DirectlyWired;
};

typedef ShaderChannelBinding ChannelAssigns;
