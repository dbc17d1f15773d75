// The rules of which vertex channel may feed which program input slot.
#include "Runtime/Shaders/Tintscript/ChannelBindings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace Tintscript
{
namespace
{
// Both ranges must hold before a pair is used, since the source and slot become shift counts and
// the slot also an array index.
bool IsInTables(int source, int slot)
{
    return source >= 0 && source < kParserChannelCount && slot >= 0 && slot < ParserChannelBindings::kSlotCount;
}

bool IsValidPair(int source, int slot)
{
    // A channel outside the source table cannot be bound anywhere, not even
    // where any channel is allowed.
    if (!IsInTables(source, slot))
        return false;
    switch (slot)
    {
    case 0:
        return true;
    case 1:
        return source == kParserChannelPosition;
    case 2:
        return source == kParserChannelColor;
    case 3:
        return source == kParserChannelNormal;
    default:
        // Slots 4 to 12 accept either UV set or the tangent; slots above 12 accept any source in
        // the table.
        if (slot <= 12)
            return source == kParserChannelUV0 || source == kParserChannelUV1 || source == kParserChannelTangent;
        return true;
    }
}

// Binding a slot again replaces its source, but the earlier source keeps its bit in sourceMask.
// CopyChannelBindings may then still bind that source to slot 0.
void StoreBinding(ParserChannelBindings& table, int source, int slot)
{
    if (slot != 0)
    {
        table.sources[slot] = source;
        table.slotMask |= 1u << slot;
    }
    table.sourceMask |= 1u << source;
}
}

bool CheckChannelBinding(int source, int slot, ShaderErrors& errors)
{
    if (IsValidPair(source, slot))
        return true;
    errors.AddError(FormatString("Invalid channel binding (%d to %d)", source, slot), 0, false);
    return false;
}

void AddChannelBinding(ParserChannelBindings& table, int source, int slot, bool validate, ShaderErrors& errors)
{
    // Without validation the table bounds are still enforced, but a pair outside them is dropped
    // with no error.
    if (validate ? !CheckChannelBinding(source, slot, errors) : !IsInTables(source, slot))
        return;
    StoreBinding(table, source, slot);
}

// Where both tables bind a slot, the source in from wins. Slot 0 never has a slotMask bit, so
// sources that from marks only through slot 0 are not carried over.
void MergeChannelBindings(ParserChannelBindings& into, const ParserChannelBindings& from)
{
    for (int slot = 0; slot < ParserChannelBindings::kSlotCount; ++slot)
        if ((from.slotMask & (1u << slot)) != 0 && IsInTables(from.sources[slot], slot))
            StoreBinding(into, from.sources[slot], slot);
}

void CopyChannelBindings(ShaderChannelBinding& channels, const ParserChannelBindings& parsed)
{
    for (int slot = 0; slot < ParserChannelBindings::kSlotCount; ++slot)
        if ((parsed.slotMask & (1u << slot)) != 0 && slot < kVertexCompCount)
            channels.Bind(parsed.sources[slot], slot);
    // This pass must follow the slot pass, because it skips sources already in the runtime source
    // map. It picks up sources declared only for slot 0 and those whose slot lies beyond the
    // device's table.
    for (int source = 0; source < kParserChannelCount; ++source)
        if ((parsed.sourceMask & (1u << source)) != 0 && (channels.GetSourceMap() & (1u << source)) == 0)
            channels.Bind(source, 0);
}
}
