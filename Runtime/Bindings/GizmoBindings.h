// Internal calls of the managed Gizmos. The player draws no gizmos; tests turn
// on a recording of the lines scripts ask for, with the colour set at the time.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

// The module "gizmobindings" enters the Gizmos internal calls.

struct RecordedGizmoLine
{
    Vector3f from;
    Vector3f to;
    ColorRGBAf color;
};

// Off by default. Turning it on or off empties the record and sets the colour
// back to white; while it is off the colour reads white whatever was set.
void SetGizmoLineRecording(bool on);
const std::vector<RecordedGizmoLine>& GetRecordedGizmoLines();
