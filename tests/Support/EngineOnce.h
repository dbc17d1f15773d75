// Starts the engine once per test process; later calls give the first start's result.
#pragma once

#include "Runtime/Objects/EngineStart.h"

inline bool InitializeEngineOnce(const EngineOptions& options)
{
    static const bool s_Result = InitializeEngine(options);
    return s_Result;
}
