// TrailRenderer (class 96): a fading ribbon behind a moving game object. World
// positions are recorded with their game time while the object moves, dropped
// after m_Time seconds, and drawn as a camera-facing strip whose colour runs
// through five keys from the object to the oldest point.
#pragma once

#include <list>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Misc/CameraFacingStrip.h"

class TrailRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(TrailRenderer, Renderer)

public:
    TrailRenderer(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Lifetime 5 s, 0.1 units between points, white fading to transparent; the
    // next update samples the position.
    void Reset() override;
    // The per-frame update: ageing, sampling, the autodestruct check.
    void UpdateSceneRegistration() override;

    // BaseRenderer
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    ColorRGBA32* GetColors() { return m_Colors; }

    // Newest first.
    const std::list<Vector3f>& GetPoints() const { return m_Points; }
    const std::list<float>& GetTimes() const { return m_Times; }
    const MinMaxAABB& GetBounds() const { return m_Bounds; }

    // The transform-changed handler that also asks for a sample.
    static void InitializeClass();

private:
    bool m_SamplePosition;
    bool m_HadTrail;
    bool m_DestroyQueued;
    std::list<Vector3f> m_Points;
    std::list<float> m_Times;
    MinMaxAABB m_Bounds;
    ColorRGBA32 m_Colors[5];
    LineParameters m_Parameters;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
};
