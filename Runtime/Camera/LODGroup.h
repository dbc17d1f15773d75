// LODGroup (class 205): up to eight levels of detail of a game object, each with
// the renderers that draw it and the screen-relative height from which it applies.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"

class LODGroupManager;
class Renderer;
class Transform;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight = 0.0f; // fraction of the screen height from which this level is used
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

template<>
struct SerializeTraits<LODRenderer>
{
    static const char* GetTypeString() { return "LODRenderer"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(LODRenderer& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<>
struct SerializeTraits<LOD>
{
    static const char* GetTypeString() { return "LOD"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(LOD& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// The resolved renderer of a level's reference (loaded when not in memory), or null.
Renderer* ResolveLODRenderer(const PPtr<Renderer>& reference);

class LODGroup : public Component
{
    DECLARE_ENGINE_CLASS(LODGroup, Component)

public:
    LODGroup(MemLabelId label, ObjectCreationMode mode);
    // Unlinks its renderers and leaves the manager.
    ~LODGroup() override;

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    // A group added at run time starts with three levels.
    void ResetAndNotify() override;
    // At most eight levels.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object became inactive: leaves the manager.
    void Deactivate(int operation) override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODs(const std::vector<LOD>& lods);
    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    // Reference point and size from the bounds of every level's renderers.
    void RecalculateBounds();
    // Keeps the level at the index selected; a negative index stops the forcing.
    void ForceLOD(int index);

    // -1: not registered; 0: registered while disabled; above 0: its manager entry.
    int GetLODGroupManagerIndex() const { return m_LODGroupManagerIndex; }
    void SetLODGroupManagerIndex(int index) { m_LODGroupManagerIndex = index; }
    const std::vector<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    Vector3f GetWorldReferencePoint() const;
    // The largest absolute component of the transform's lossy scale.
    float GetWorldSpaceScale() const;
    // The group's manager index and the mask of the levels that list the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, uint32_t& index, uint32_t& mask) const;
    // Forgets a renderer that is being destroyed.
    void RemoveFromCachedRenderers(Renderer& renderer);

    // "OnTransformChanged": the manager's copy of the point, and of the size on a scale change.
    void OnTransformChanged(int changeMask);

    // Class initialisation: the group's message handler.
    static void InitializeClass();

private:
    void LimitLODCount();
    // The manager when it holds an entry of this group, else null.
    LODGroupManager* ManagerWithOwnEntry() const;
    Transform* GetTransformPtr() const;
    bool IsGameObjectActive() const;
    void RegisterLODGroup();
    void UnregisterLODGroup();
    void SyncLODGroupManager();
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;
    int32_t m_LODGroupManagerIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    std::vector<Renderer*> m_CachedRenderers;
};
