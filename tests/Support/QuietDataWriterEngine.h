// Starts the data writer's engine once per process with the log silenced, for
// fuzz entries that feed it thousands of bad inputs.
#pragma once

#include <cstdlib>
#include "tests/Support/SilentLog.h"
#include "tools/DataWriter/DataWriter.h"

inline void StartQuietDataWriterEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    SilenceEngineLog();
    // The engine start-up with every module the program links, plus the writer's samples.
    if (!InitializeDataWriterEngine())
        abort();
}
