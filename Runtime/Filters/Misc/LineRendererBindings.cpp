// "NorvaEngine.LineRenderer": points, widths, colours and space of a line;
// "NorvaEngine.TrailRenderer": plain stores of the trail's settings, read at
// its next update or draw.
#include "Runtime/Filters/Misc/LineRendererBindings.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// Connects the managed LineRenderer and TrailRenderer to their native objects. Each function turns
// the managed self into a native reference through LineOf or TrailOf, which raise when that fails,
// and forwards to one method. The table pairs each function with its managed name, and
// GetLineRendererInternalCalls hands that table to the module description. No state is kept here,
// so range checks and dirty marking are left to the renderer classes.
LineRenderer& LineOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<LineRenderer>(self); }
TrailRenderer& TrailOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<TrailRenderer>(self); }

void LineRenderer_SetWidth(ScriptingObjectPtr self, float start, float end) { LineOf(self).SetWidth(start, end); }
// Both colours are dereferenced at once, so the managed side must pass valid addresses.
void LineRenderer_SetColors(ScriptingObjectPtr self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    LineOf(self).SetColors(*start, *end);
}
// A negative count does not raise: LineRenderer logs an error and drops its points.
void LineRenderer_SetVertexCount(ScriptingObjectPtr self, int count) { LineOf(self).SetVertexCount(count); }
// The index is checked in LineRenderer::SetPosition, which logs an error and leaves the points
// alone when it is out of range.
void LineRenderer_SetPosition(ScriptingObjectPtr self, int index, const Vector3f* position)
{
    LineOf(self).SetPosition(index, *position);
}
bool LineRenderer_Get_useWorldSpace(ScriptingObjectPtr self) { return LineOf(self).GetUseWorldSpace(); }
void LineRenderer_Set_useWorldSpace(ScriptingObjectPtr self, bool value) { LineOf(self).SetUseWorldSpace(value); }

float TrailRenderer_Get_time(ScriptingObjectPtr self) { return TrailOf(self).GetTime(); }
// Applies to points already recorded. Lowering the time from 5 to 1 makes the next update drop
// every point older than one second.
void TrailRenderer_Set_time(ScriptingObjectPtr self, float value) { TrailOf(self).SetTime(value); }
float TrailRenderer_Get_startWidth(ScriptingObjectPtr self) { return TrailOf(self).GetStartWidth(); }
void TrailRenderer_Set_startWidth(ScriptingObjectPtr self, float value) { TrailOf(self).SetStartWidth(value); }
float TrailRenderer_Get_endWidth(ScriptingObjectPtr self) { return TrailOf(self).GetEndWidth(); }
void TrailRenderer_Set_endWidth(ScriptingObjectPtr self, float value) { TrailOf(self).SetEndWidth(value); }
bool TrailRenderer_Get_autodestruct(ScriptingObjectPtr self) { return TrailOf(self).GetAutodestruct(); }
// Whether a trail has existed is tracked even while this is off. Turning it on after the trail has
// faded therefore destroys the game object at the next update in a playing world.
void TrailRenderer_Set_autodestruct(ScriptingObjectPtr self, bool value) { TrailOf(self).SetAutodestruct(value); }

// Each raises for a null or destroyed renderer, so all are entered raw.
const InternalCallEntry kLineRendererInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.LineRenderer::INTERNAL_CALL_SetWidth", LineRenderer_SetWidth),
    NORVA_BINDING("NorvaEngine.LineRenderer::INTERNAL_CALL_SetColors", LineRenderer_SetColors),
    NORVA_BINDING("NorvaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", LineRenderer_SetVertexCount),
    NORVA_BINDING("NorvaEngine.LineRenderer::INTERNAL_CALL_SetPosition", LineRenderer_SetPosition),
    NORVA_BINDING("NorvaEngine.LineRenderer::get_useWorldSpace", LineRenderer_Get_useWorldSpace),
    NORVA_BINDING("NorvaEngine.LineRenderer::set_useWorldSpace", LineRenderer_Set_useWorldSpace),
    NORVA_BINDING("NorvaEngine.TrailRenderer::get_time", TrailRenderer_Get_time),
    NORVA_BINDING("NorvaEngine.TrailRenderer::set_time", TrailRenderer_Set_time),
    NORVA_BINDING("NorvaEngine.TrailRenderer::get_startWidth", TrailRenderer_Get_startWidth),
    NORVA_BINDING("NorvaEngine.TrailRenderer::set_startWidth", TrailRenderer_Set_startWidth),
    NORVA_BINDING("NorvaEngine.TrailRenderer::get_endWidth", TrailRenderer_Get_endWidth),
    NORVA_BINDING("NorvaEngine.TrailRenderer::set_endWidth", TrailRenderer_Set_endWidth),
    NORVA_BINDING("NorvaEngine.TrailRenderer::get_autodestruct", TrailRenderer_Get_autodestruct),
    NORVA_BINDING("NorvaEngine.TrailRenderer::set_autodestruct", TrailRenderer_Set_autodestruct),
};
}

// The span holds only the address and length of the static table, so nothing is copied and it
// stays valid for the whole run.
std::span<const InternalCallEntry> GetLineRendererInternalCalls() { return kLineRendererInternalCalls; }
