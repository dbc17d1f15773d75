// The forward loop's shadows: which lights cast shadows onto which objects of
// the list, their shadow maps (rendered before the list is drawn and given back
// after), and the shadow values and keywords of each receiver's passes.
#pragma once

#include <vector>
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
class RenderTexture;
struct ActiveLight;
struct CullResults;
struct ForwardLightsBlock;
struct VisibleNode;

class ForwardShadows
{
public:
    ForwardShadows(Camera& camera, const CullResults& cullResults, bool opaque);
    ~ForwardShadows();

    bool IsEnabled() const { return m_Enabled; }
    bool HasMainShadowMap() const { return m_Main.map != nullptr; }
    // Records the object as a receiver of its lights' shadows (of its additive
    // lights' only when its additive passes draw shadows).
    void AddObject(const VisibleNode& node, const ForwardLightsBlock& block, bool additiveShadows);
    // Renders the maps; the camera's target is set up again afterwards.
    void RenderShadowMaps();
    bool ReceivesShadows(const VisibleNode& node) const;
    // Before a base pass: the main light's shadow values and keywords; false when none apply.
    bool SetupMainLight(const ForwardLightsBlock& block, const VisibleNode& node);
    // Before an additive pass of the light; false when it draws no shadows here.
    bool SetupAddLight(const ActiveLight& light, const VisibleNode& node);
    // Gives the maps back to the pool.
    void Release();

private:
    struct Entry
    {
        const ActiveLight* light = nullptr;
        RenderTexture* map = nullptr;
        Matrix4x4f matrices[4];
        MinMaxAABB receivers;
        ShadowCullData data;
    };
    Entry* Find(const ActiveLight* light);

    Camera& m_Camera;
    const CullResults& m_CullResults;
    bool m_Enabled = false;
    bool m_SoftAllowed = false;
    Entry m_Main;
    std::vector<Entry> m_Lights;
};
