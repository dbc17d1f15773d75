// Programs, their variants and the choice of a variant for a keyword set.
#include "Runtime/Shaders/ShaderProgram.h"

#include <bit>
#include <climits>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Tintscript
{
namespace
{
// Vertex channels and inputs of texture-coordinate generation (see
// ShaderChannelBinding): modes 1, 4 and 5 read normals, mode 2 nothing.
void BindForTexGen(ShaderChannelBinding& channels, int texGen, int stage)
{
    switch (texGen)
    {
    case 1:
    case 4:
    case 5:
        channels.Bind(kShaderChannelNormal, 3);
        break;
    case 2:
        break;
    default:
        // An unresolved mode of -1 lands here too, so such a texture still gets texture
        // coordinates. Stage 0 feeds input 5 and stage 2 feeds input 7.
        channels.Bind(kShaderChannelTexCoord0, 5 + stage);
        break;
    }
}

// The arithmetic is unsigned, so overflow wraps modulo 2^32 and the result is the same on every
// run.
uint32_t Mix(uint32_t h)
{
    h = (h + 0x7ED55D16u) + (h << 12);
    h = (h ^ 0xC761C23Cu) ^ (h >> 19);
    h = (h + 0x165667B1u) + (h << 5);
    return h;
}

// This value doubles as the empty-slot marker of the variant cache, so it must never be inserted
// there; GetMatchingSubProgram answers it separately.
const uint64_t kAllKeywords = ~uint64_t(0);
}

// The high word is mixed before the low word is XORed in, so two sets whose words are merely
// swapped do not collide the way a plain XOR would make them.
uint32_t ShaderKeywordSetHash::operator()(uint64_t key) const { return Mix(uint32_t(key) ^ Mix(uint32_t(key >> 32))); }

SubProgram::SubProgram(const std::string& programText)
{
    // The entry points into this same object, which is one reason why copying is deleted: a copied
    // entry would still refer to the source's channels.
    m_Entry.channels = &m_Channels;
    GpuProgramParameters* base = nullptr;
    int layout = 0;
    if (IsGfxDevice())
    {
        CreateGpuProgramOutput output;
        m_Entry.program = GetGfxDevice().CreateGpuProgram(programText, output);
        if (output.errors)
            m_Errors = *output.errors;
        // release() takes the set out of the output, which would otherwise free it at the end of
        // this block.
        if (output.parameters)
            base = output.parameters.release();
        if (output.channelBinding)
        {
            m_Channels = *output.channelBinding;
            m_HasDeviceChannels = true;
        }
        layout = output.parameterLayout;
    }
    // Slot 0 gets a set even without a device or parsed parameters, because GetParameters and
    // BindTextureChannels dereference it unchecked.
    if (base == nullptr)
        base = new GpuProgramParameters();
    m_Entry.parameters[0] = base;
    // Only layout 1 gives each slot its own set, with slots 1 to 3 starting as new ones. Any other
    // layout makes all four slots alias the base set, and the destructor relies on this flag to
    // know which case holds.
    m_SharedParameters = layout != 1;
    for (int i = 1; i < kParameterSetCount; ++i)
        m_Entry.parameters[i] = m_SharedParameters ? base : new GpuProgramParameters();
}

SubProgram::~SubProgram()
{
    // The device destroys what it made: the program and the parameter sets (it
    // lets go of sets it may still have bound).
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr)
        device->DestroySubProgram(m_Entry.program);
    else
        delete m_Entry.program;
    // Shared slots hold one pointer four times, so only slot 0 is destroyed; going through all
    // four would free the same set repeatedly.
    const int sets = m_SharedParameters ? 1 : kParameterSetCount;
    for (int i = 0; i < sets; ++i)
    {
        if (device != nullptr)
            device->DestroyShaderParameters(m_Entry.parameters[i]);
        else
            delete m_Entry.parameters[i];
    }
}

void SubProgram::BindTextureChannels(ShaderChannelBinding& channels, const PropertySheet* sheet) const
{
    // Only the set in slot 0 is read, and the position of a texture in it serves as the stage
    // number.
    const std::vector<GpuProgramParameters::TextureParameter>& textures = m_Entry.parameters[0]->GetTextureParams();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        int dimension = -1, texGen = -1;
        ResolveTextureForDevice(textures[i].nameID, sheet, dimension, texGen);
        BindForTexGen(channels, texGen, int(i));
    }
}

Program::Program(int capacity, int kind)
    : m_VariantCache(0)
    , m_Kind(kind)
{
    // A negative capacity is clamped first, as converting it to size_t would request an enormous
    // reservation.
    m_SubPrograms.reserve(size_t(capacity > 0 ? capacity : 0));
    m_KeywordMasks.reserve(size_t(capacity > 0 ? capacity : 0));
    m_VariantCache.SetEmptyKey(kAllKeywords, nullptr);
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        delete subProgram;
}

// Ownership passes to the program on every path. A rejected variant is deleted before the call
// returns, so the caller must not touch the pointer afterwards.
void Program::AddSubProgram(SubProgram* subProgram, uint32_t maskLow, uint32_t maskHigh)
{
    if (subProgram == nullptr)
        return;
    m_HasPrograms = true;
    m_HasLastChoice = false;
    GpuProgram* gpu = subProgram->GetGpuProgram();
    const bool takesAll = IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
    if ((gpu != nullptr && gpu->IsSupported()) || takesAll)
    {
        // The two vectors run in parallel: the mask at index i belongs to the variant at index i,
        // so they must grow together.
        m_SubPrograms.push_back(subProgram);
        m_KeywordMasks.push_back(uint64_t(maskLow) | (uint64_t(maskHigh) << 32));
        return;
    }
    m_HadUnsupported = true;
    delete subProgram;
}

bool Program::IsSupported() const
{
    // m_HasPrograms is set even when a variant is rejected, so a program whose only variant failed
    // gets past this test and is then refused through m_HadUnsupported.
    if (m_HasPrograms || m_SingleIndex != -1)
        return !m_HadUnsupported;
    return false;
}

uint32_t Program::Prepare()
{
    // The three bits are indices 6, 7 and 8, giving the mask 0x1C0. The other shadow keywords,
    // such as soft or native, do not set the flag.
    ShaderKeywordSet shadows;
    shadows.Enable(kKeywordShadowsDepth);
    shadows.Enable(kKeywordShadowsCube);
    shadows.Enable(kKeywordShadowsScreen);
    m_UsesShadowVariants = false;
    uint32_t channels = 0;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        if (m_KeywordMasks[i] & shadows.GetMask())
            m_UsesShadowVariants = true;
        channels |= m_SubPrograms[i]->GetChannels().GetSourceMap();
    }
    return channels;
}

SubProgram* Program::ChooseSubProgram(uint64_t keywords) const
{
    SubProgram* best = nullptr;
    // Scores can be negative, so the start must lie below all of them; that way some variant is
    // returned whenever there is one.
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        // With keywords {2, 7} on, mask {2, 7} scores 2, mask {2} scores 1, an empty mask 0, and
        // mask {2, 7, 9} scores 2 - 16 = -14.
        const uint64_t mask = m_KeywordMasks[i];
        // A variant needing a keyword that is off loses to any that needs none of them.
        const int score = std::popcount(mask & keywords) - 16 * std::popcount(mask & ~keywords);
        if (score > bestScore)
        {
            bestScore = score;
            best = m_SubPrograms[i];
        }
    }
    return best;
}

// The answer is sought from cheapest to dearest: the previous choice, the separate all-keywords
// slot, the hash cache, and last a scan of all variants whose result is cached.
SubProgram* Program::GetMatchingSubProgram(uint64_t keywords)
{
    if (m_SubPrograms.empty() && m_SingleIndex == -1)
        return nullptr;
    if (m_HasLastChoice && keywords == m_LastKeywords)
        return m_LastChoice;
    // This case returns before the last-choice fields are written, so they keep describing the
    // previous ordinary lookup.
    if (keywords == kAllKeywords)
    {
        if (!m_AllKeywordsChosen)
        {
            m_AllKeywordsChoice = ChooseSubProgram(keywords);
            m_AllKeywordsChosen = true;
        }
        return m_AllKeywordsChoice;
    }
    auto found = m_VariantCache.Find(keywords);
    SubProgram* choice;
    if (found != m_VariantCache.end())
        choice = found->second;
    else
    {
        choice = ChooseSubProgram(keywords);
        m_VariantCache.Insert(keywords, choice);
    }
    m_LastKeywords = keywords;
    m_LastChoice = choice;
    m_HasLastChoice = true;
    return choice;
}

void Program::BindTextureChannels(ShaderChannelBinding& channels, const PropertySheet* sheet) const
{
    for (const SubProgram* subProgram : m_SubPrograms)
        subProgram->BindTextureChannels(channels, sheet);
}
}
