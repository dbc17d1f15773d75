// The internal calls of Light, LightProbeGroup, Projector, Skybox, LensFlare and
// LightProbes from scripts, with the scene managers and assets made here.
#include <gtest/gtest.h>
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class SceneEffectsBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        SetManagerInContext(kQualitySettings, quality);
        lightmaps = static_cast<LightmapSettings*>(ProduceObject(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
        lightmaps->Reset();
        SetManagerInContext(kLightmapSettings, lightmaps);
    }
    void TearDown() override
    {
        // The slots are emptied before the managers are destroyed; the objects made by the test
        // follow, and the base takes the device away last.
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kLightmapSettings, nullptr);
        DestroyObject(quality);
        DestroyObject(lightmaps);
        for (InstanceID id : made)
            if (Object* alive = FindObjectByInstanceID(id))
                DestroyObject(alive);
        RenderBindingsTest::TearDown();
    }

    template<class T>
    T& Produce(int classID)
    {
        // The cast is unchecked, so classID must be the class of T. The ID is stored for TearDown,
        // and the reference returned stays good until then unless a scenario destroys the object.
        T* object = static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object->GetInstanceID());
        return *object;
    }

    // Five probes: four at the corners of a tetrahedron around one inside, in
    // its four inner cells and four outer ones (the matrices do not matter here).
    LightProbes& ProbeSet()
    {
        LightProbes& probes = Produce<LightProbes>(kClassLightProbes);
        // Probe 4 lies inside: the far face of the tetrahedron is x + y + z = 4, and (1, 1, 1)
        // adds up to 3.
        const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 0, 4),
                                                 Vector3f(1, 1, 1)};
        std::vector<LightProbeCoefficients> coefficients(5);
        // Each coefficient gets a number of its own, p * 27 + i, from 0 to 134, so a mixed-up
        // probe or index shows: probe 2, coefficient 3 holds 57.
        for (int p = 0; p < 5; ++p)
            for (int i = 0; i < 27; ++i)
                coefficients[size_t(p)].sh[i] = float(p * 27 + i);
        // Inner cells of face i with probe 4, each a cell of its own for (1, 1, 1): its weight there is 1.
        const int faces[4][3] = {{1, 3, 2}, {0, 2, 3}, {0, 3, 1}, {0, 1, 2}};
        // Row i of faces leaves out corner i. Cells 0 to 3 join a face with probe 4; cells 4 to 7
        // take the same four faces through c % 4 and have -1 as their fourth index, which marks
        // them as outer. Cell 5, for example, gets 0, 2, 3 and -1.
        std::vector<Tetrahedron> cells(8);
        for (int c = 0; c < 8; ++c)
        {
            Tetrahedron& cell = cells[size_t(c)];
            for (int k = 0; k < 3; ++k)
                cell.indices[k] = faces[c % 4][k];
            cell.indices[3] = c < 4 ? 4 : -1;
            // No cell is linked to another: the four neighbour slots all stay at -1.
            for (int k = 0; k < 4; ++k)
                cell.neighbors[k] = -1;
            std::fill(cell.matrix.m_Data, cell.matrix.m_Data + 12, 0.0f);
        }
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(probes.SetData(positions, coefficients, cells, std::vector<Vector3f>(5, Vector3f(0, 0, 0))));
        return probes;
    }

    std::string RunWith(const char* method, Object& object)
    {
        return Run("SceneEffectsScenarios", method, ObjectToScriptingObject(&object));
    }

    QualitySettings* quality = nullptr;
    LightmapSettings* lightmaps = nullptr;
    std::vector<InstanceID> made;
};

TEST_F(SceneEffectsBindings, LightSettingsKeepTheirRanges)
{
    EXPECT_EQ(Run("SceneEffectsScenarios", "LightSettingsKeepTheirRanges"), "");
}

TEST_F(SceneEffectsBindings, SpotCookiesMustBeSquare)
{
    ASSERT_EQ(Run("SceneEffectsScenarios", "SpotCookiesMustBeSquare"), "");
    // Exactly one message is allowed, so a cookie that is accepted must not log it.
    EXPECT_EQ(LogCount("Spotlight cookies must be square (width and height must be equal)"), 1);
}

TEST_F(SceneEffectsBindings, PixelLightCountAgreesBetweenLightAndQualitySettings)
{
    ASSERT_EQ(Run("SceneEffectsScenarios", "PixelLightCountIsTheQualityLevels"), "");
    // The number is read from the current quality level, so a write made through either class has
    // to end up in this one field.
    EXPECT_EQ(quality->GetCurrent().pixelLightCount, 7);
}

TEST_F(SceneEffectsBindings, GetLightsFiltersByTypeAndLayer)
{
    EXPECT_EQ(Run("SceneEffectsScenarios", "GetLightsFiltersByTypeAndLayer"), "");
}

TEST_F(SceneEffectsBindings, ProbeGroupsKeepNoPositions)
{
    EXPECT_EQ(Run("SceneEffectsScenarios", "ProbeGroupsKeepNoPositions"), "");
}

TEST_F(SceneEffectsBindings, FlaresOfLightsAndLensFlares)
{
    Flare& flare = Produce<Flare>(kClassFlare);
    EXPECT_EQ(RunWith("FlaresOfLightsAndLensFlares", flare), "");
}

TEST_F(SceneEffectsBindings, ProjectorsAndSkyboxesStoreWhatTheyAreGiven)
{
    EXPECT_EQ(Run("SceneEffectsScenarios", "ProjectorsAndSkyboxesStoreWhatTheyAreGiven"), "");
}

TEST_F(SceneEffectsBindings, LightProbesFromScripts)
{
    LightProbes& probes = ProbeSet();
    ASSERT_EQ(RunWith("LightProbesFromScripts", probes), "");
    EXPECT_EQ(lightmaps->GetLightProbes(), nullptr);
    // ProbeSet put 57 there (2 * 27 + 3), so 0.5 can only come from the scenario, whose write has
    // reached the native probes and not just a managed copy.
    EXPECT_EQ(probes.GetCoefficients()[2].sh[3], 0.5f);
    // This set comes straight from Produce without a SetData call, so it has no cells to look in.
    EXPECT_EQ(RunWith("ProbesWithoutCellsGiveZeros", Produce<LightProbes>(kClassLightProbes)), "");
}

TEST_F(SceneEffectsBindings, LightmapDataAccessorsShareTheirFields)
{
    EXPECT_EQ(Run("SceneEffectsScenarios", "LightmapDataAccessorsShareTheirFields"), "");
}

TEST_F(SceneEffectsBindings, DestroyedReceiversRaiseInEveryClass)
{
    GameObject* owner = CreateGameObject("Doomed", {"Transform", "Light", "LightProbeGroup", "Projector", "Skybox", "LensFlare"});
    made.push_back(owner->GetInstanceID());
    EXPECT_EQ(RunWith("DestroyedReceiversRaise", *owner), "");
    // Light probes are an object of their own and no component, so they do not go down with the
    // game object and need a separate scenario.
    EXPECT_EQ(RunWith("DestroyedProbesRaise", ProbeSet()), "");
}
}
