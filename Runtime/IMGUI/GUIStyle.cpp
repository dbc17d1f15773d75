// The style's transfer, compiled once for the four visitors.
#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// The header declares these instantiations extern, so other sources link to the code generated
// here. A visitor added to that list needs its line here too.
template void GUIStyle::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void GUIStyle::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void GUIStyle::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void GUIStyle::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

namespace
{
// Read anew at each font lookup, so a change reaches styles without their own font.
int32_t g_DefaultFont = 0;
}

void SetGUIStyleDefaultFont(int32_t fontInstanceID) { g_DefaultFont = fontInstanceID; }
int32_t GetGUIStyleDefaultFont() { return g_DefaultFont; }
