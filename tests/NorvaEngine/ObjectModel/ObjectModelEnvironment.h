// The object-model tests' process-wide host (ObjectModelHost.h) and a capture
// of everything logged while it runs.
#pragma once

#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

LogCapture& ObjectModelLog();
