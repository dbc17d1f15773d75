// OcclusionArea (class 192): a box of the scene that the occlusion bake treats as
// a view volume; data only, with no behaviour while the game runs.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Serialization/TransferBase.h"

class OcclusionArea : public Component
{
    DECLARE_ENGINE_CLASS(OcclusionArea, Component)

public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    bool IsViewVolume() const { return m_IsViewVolume; }

private:
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    bool m_IsViewVolume = true;
};
