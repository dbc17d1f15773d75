// Vertex-channel bindings a shader source declares ("BindChannels", a
// sub-program's "Bind"): which source channel may feed which input slot.
#pragma once

#include "Runtime/Shaders/Tintscript/ParserShader.h"

class ShaderChannelBinding;

namespace Tintscript
{
class ShaderErrors;

// True when the source channel may feed the slot; otherwise adds
// "Invalid channel binding (source to slot)" as an error at line 0.
bool CheckChannelBinding(int source, int slot, ShaderErrors& errors);
// Stores source -> slot (slot 0 only marks the source used); with validate set
// an invalid pair is reported and not stored.
void AddChannelBinding(ParserChannelBindings& table, int source, int slot, bool validate, ShaderErrors& errors);
// Applies every bound slot of from to into, without validation.
void MergeChannelBindings(ParserChannelBindings& into, const ParserChannelBindings& from);
// The runtime form: every bound slot the device's table has, and the sources
// used by slot 0 only.
void CopyChannelBindings(ShaderChannelBinding& channels, const ParserChannelBindings& parsed);
}
