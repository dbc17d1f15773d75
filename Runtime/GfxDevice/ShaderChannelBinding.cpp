// Channel binding table with its default-wiring flag.
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

#include <cstring>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const int kDefaultTargets[kShaderChannelCount] = {1, 3, 2, 5, 6, 7};

bool IsDefaultPair(int source, int target)
{
    return source >= 0 && source < kShaderChannelCount && kDefaultTargets[source] == target;
}
}

// The table starts with each slot unbound, both maps empty and the default-wiring flag set, so an
// empty binding counts as directly wired.
ShaderChannelBinding::ShaderChannelBinding()
    : m_TargetMap(0)
    , m_SourceMap(0)
    , m_EndMarker(kUnboundChannel)
    , m_DirectlyWired(true)
{
    std::memset(m_Channels, kUnboundChannel, sizeof(m_Channels));
}

int ShaderChannelBinding::GetDefaultTarget(int source)
{
    return source >= 0 && source < kShaderChannelCount ? kDefaultTargets[source] : -1;
}

bool ShaderChannelBinding::Bind(int source, int target)
{
    if (source < 0 || source >= kShaderChannelCount || target < 0 || target >= kVertexCompCount)
    {
        ErrorString("Vertex channel binding out of range: channel " + std::to_string(source) + ", input " +
                    std::to_string(target));
        return false;
    }
    // Target 0 passes the range check but gets no slot and no map bit. Only the source bit is
    // recorded, and as no default target is 0, the wiring flag drops.
    if (target != 0)
    {
        m_Channels[target] = static_cast<uint8_t>(source);
        m_TargetMap |= 1u << target;
    }
    m_SourceMap |= 1u << source;
    // Bind can only lower this flag; raising it again takes the rescan in Unbind.
    if (m_DirectlyWired)
        m_DirectlyWired = IsDefaultPair(source, target);
    return true;
}

void ShaderChannelBinding::Unbind(int target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = kUnboundChannel;
    // Rescanned because removing the one odd pair can make the rest default again: with 0 -> 1 and
    // 1 -> 2 bound, unbinding 2 restores the flag.
    m_DirectlyWired = true;
    for (int t = 0; t < kVertexCompCount; ++t)
        if (m_Channels[t] != kUnboundChannel && !IsDefaultPair(m_Channels[t], t))
            m_DirectlyWired = false;
}
