// Graphics' direct device calls from scripts, on the recording device.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class GraphicsBindings : public RenderBindingsTest
{
};

TEST_F(GraphicsBindings, InstancedProceduralDrawNeedsInstancing)
{
    const bool instancing = GetGraphicsCaps().hasInstancing;
    GetGraphicsCaps().hasInstancing = false;
    const std::string result = Run("GraphicsScenarios", "InstancedProceduralWithoutInstancing");
    GetGraphicsCaps().hasInstancing = instancing;
    ASSERT_EQ(result, "");
    EXPECT_EQ(LogCount("Can't do instanced Graphics.DrawProcedural"), 1);
}

TEST_F(GraphicsBindings, RandomWriteTargetsAndVertexLights) { EXPECT_EQ(Run("GraphicsScenarios", "RandomWriteTargets"), ""); }
}
