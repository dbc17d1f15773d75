// For benchmarks drawing a scene of their own on the headless GLES2 device:
// the managers every frame needs, started as a level's would be.
#pragma once

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Settings/QualitySettings.h"

// The window and viewport of width x height, and fresh render and quality
// settings in the manager context; the quality settings, for the scene to tune.
inline QualitySettings* StartRenderManagers(int width, int height)
{
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    GetRenderManager().SetCurrentViewPort(RoundRectToInt(GetRenderManager().GetWindowRect()));
    auto* settings = static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerInContext(kRenderSettings, settings);
    auto* quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    SetManagerInContext(kQualitySettings, quality);
    return quality;
}
