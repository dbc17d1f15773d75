// The consistency clamp of the sampler settings.
#include "Runtime/Graphics/Texture/GLTextureSettings.h"

#include <algorithm>

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, int(kTexFilterNearest), int(kTexFilterTrilinear));
    m_WrapMode = std::clamp(m_WrapMode, int(kTexWrapRepeat), int(kTexWrapClamp));
}
