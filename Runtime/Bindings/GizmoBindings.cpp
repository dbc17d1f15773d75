// Internal calls of the managed Gizmos. This player never displays gizmos: the
// drawing calls and the setters ignore their arguments, the colour reads white
// and the matrix the identity. Only while tests record are the lines (with the
// colour set before them) kept.
#include "Runtime/Bindings/GizmoBindings.h"

#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"

namespace
{
// Serves as the starting colour, the colour each change of recording goes back to, and so what
// scripts read while nothing is recorded.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

struct GizmoRecording
{
    // While this is false the colour below stays white, because the setter writes only when it is
    // true and SetGizmoLineRecording resets the colour on each change.
    bool on = false;
    ColorRGBAf color = kWhite;
    std::vector<RecordedGizmoLine> lines;
};

GizmoRecording& Recording()
{
    // Built on the first call and shared by the script calls and the test functions, which must
    // take it by reference for their changes to last.
    static GizmoRecording recording;
    return recording;
}

void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f* from, const Vector3f* to)
{
    GizmoRecording& recording = Recording();
    // The points and the current colour are copied into the entry, so a later colour change leaves
    // earlier lines alone: red, line, blue, line gives one red and one blue entry. With recording
    // off neither pointer is read.
    if (recording.on)
        recording.lines.push_back({*from, *to, recording.color});
}
// The shapes from here to the frustum leave no trace even while recording is on; DrawLine alone
// adds entries.
void Gizmos_INTERNAL_CALL_DrawWireSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawIcon(const Vector3f*, ICallString, bool) {}
void Gizmos_INTERNAL_CALL_DrawGUITexture(const Rectf*, ScriptingObjectPtr, int, int, int, int, ScriptingObjectPtr) {}
void Gizmos_INTERNAL_CALL_DrawFrustum(const Vector3f*, float, float, float, float) {}
void Gizmos_INTERNAL_get_color(ColorRGBAf* value) { *value = Recording().color; }

void Gizmos_INTERNAL_set_color(const ColorRGBAf* value)
{
    GizmoRecording& recording = Recording();
    // A colour set before recording starts is dropped, so it does not carry over to the first
    // recorded line.
    if (recording.on)
        recording.color = *value;
}
// Reads the identity even after a matrix was set. Recorded lines likewise hold the points just as
// the script passed them.
void Gizmos_INTERNAL_get_matrix(Matrix4x4f* value) { value->SetIdentity(); }
void Gizmos_INTERNAL_set_matrix(const Matrix4x4f*) {}

const InternalCallEntry kGizmoInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawLine", Gizmos_INTERNAL_CALL_DrawLine),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", Gizmos_INTERNAL_CALL_DrawWireSphere),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawSphere", Gizmos_INTERNAL_CALL_DrawSphere),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawWireCube", Gizmos_INTERNAL_CALL_DrawWireCube),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawCube", Gizmos_INTERNAL_CALL_DrawCube),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawIcon", Gizmos_INTERNAL_CALL_DrawIcon),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", Gizmos_INTERNAL_CALL_DrawGUITexture),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_CALL_DrawFrustum", Gizmos_INTERNAL_CALL_DrawFrustum),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_get_color", Gizmos_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_set_color", Gizmos_INTERNAL_set_color),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_get_matrix", Gizmos_INTERNAL_get_matrix),
    NORVA_BINDING("NorvaEngine.Gizmos::INTERNAL_set_matrix", Gizmos_INTERNAL_set_matrix),
};

const ModuleDescription kGizmoBindingsModule = {
    .name = "gizmobindings",
    .internalCalls = kGizmoInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGizmos, kGizmoBindingsModule)

void SetGizmoLineRecording(bool on)
{
    GizmoRecording& recording = Recording();
    recording.on = on;
    recording.color = kWhite;
    // Empties the same vector that GetRecordedGizmoLines hands out, so a test must read or copy
    // the lines before it turns recording off.
    recording.lines.clear();
}

// This is the live record, not a snapshot: a further recorded line can move its elements and
// invalidate references or iterators into it.
const std::vector<RecordedGizmoLine>& GetRecordedGizmoLines() { return Recording().lines; }
