// LineRenderer (class 120): a polyline drawn as a camera-facing ribbon whose
// width and colour run from the first point to the last. The strip is rebuilt
// into the device's dynamic buffer at every draw.
#pragma once

#include <vector>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Misc/CameraFacingStrip.h"

class LineRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(LineRenderer, Renderer)

public:
    LineRenderer(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Two points (0, 0, 0) and (0, 0, 1) in world space, white.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UpdateSceneRegistration() override;

    // BaseRenderer
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // A negative count logs an error and keeps no point.
    void SetVertexCount(int count);
    int GetVertexCount() const { return int(m_Positions.size()); }
    // An index outside the points logs an error and stores nothing.
    void SetPosition(int index, const Vector3f& position);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    const LineParameters& GetParameters() const { return m_Parameters; }

private:
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};
