// Light probes against numpy's reference (LightProbeReference.h): the walk to
// the cell that holds a point, its weights inside and outside the hull, the
// blended coefficients; the checks a read set passes; the probes' share of an
// object's spherical harmonics.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Camera/LightProbeReference.h"
#include "tests/Support/LogCapture.h"

namespace
{
using namespace LightProbeReference;

// Checks probe lookup against reference numbers computed outside the engine, then the refusal of
// inconsistent sets and the path from a renderer to its lighting block. Tests take the reference
// cells, alter one where needed, and pass them to a helper that builds a probe object from the
// five reference probes. Each object made is recorded in the fixture and destroyed when the test
// ends. Lookups take a start cell or a cached one and report the cell they end in, so both values
// are checked along with weights and coefficients.
class LightProbesTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The probes go before the base fixture is torn down, while the engine state they were
        // produced in is still up.
        for (LightProbes* probes : made)
            DestroyObject(probes);
        made.clear();
        CameraTest::TearDown();
    }

    static std::vector<Tetrahedron> ReferenceCells()
    {
        std::vector<Tetrahedron> cells(8);
        for (int c = 0; c < 8; ++c)
        {
            for (int k = 0; k < 4; ++k)
            {
                cells[size_t(c)].indices[k] = kCells[c].indices[k];
                cells[size_t(c)].neighbors[k] = kCells[c].neighbors[k];
            }
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    cells[size_t(c)].matrix.Get(row, column) = kCells[c].matrix[row * 4 + column];
        }
        return cells;
    }

    // Positions, coefficients and hull rays are the reference ones for five probes; only the cells
    // vary. The caller says whether the set should be accepted, since SetData reports a refusal by
    // its result. The object is recorded before that check, so a refused one is destroyed too. The
    // returned reference is good until TearDown.
    LightProbes& Make(const std::vector<Tetrahedron>& cells, bool expectValid = true)
    {
        std::vector<Vector3f> positions, rays;
        std::vector<LightProbeCoefficients> coefficients(5);
        for (int p = 0; p < 5; ++p)
        {
            positions.emplace_back(kPositions[p][0], kPositions[p][1], kPositions[p][2]);
            rays.emplace_back(kHullRays[p][0], kHullRays[p][1], kHullRays[p][2]);
            for (int i = 0; i < 27; ++i)
                coefficients[size_t(p)].sh[i] = kCoefficients[p][i];
        }
        LightProbes* probes =
            static_cast<LightProbes*>(ProduceObject(kClassLightProbes, 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(probes);
        EXPECT_EQ(probes->SetData(positions, coefficients, cells, rays), expectValid);
        return *probes;
    }

    std::vector<LightProbes*> made;
};
}

TEST_F(LightProbesTest, WeightsAndCoefficientsEqualNumpys)
{
    const LightProbes& probes = Make(ReferenceCells());
    for (const Query& query : kQueries)
    {
        const Vector3f point(query.point[0], query.point[1], query.point[2]);
        float coefficients[27];
        float weights[4];
        float t = 0.0f;
        int cell = -1;
        // The cast picks the overload that takes a renderer, as a bare nullptr would fit the
        // cached-index overload equally well. With no renderer and cell -1 the search has no
        // starting hint at all.
        probes.GetInterpolatedLightProbe(point, static_cast<Renderer*>(nullptr), coefficients, cell, weights, t);
        ASSERT_EQ(cell, query.cell) << point.x << " " << point.y << " " << point.z;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(weights[k], query.weights[k], 2e-5f) << k;
        // The tolerance grows with the distance term: a t of 50 may be off by 0.005, while below 1
        // the limit stays at 0.0001.
        EXPECT_NEAR(t, query.t, 1e-4f * std::max(1.0f, std::fabs(query.t)));
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(coefficients[i], query.coefficients[i], 1e-4f) << i;
        // A negative fourth index marks an outer cell, which has a hull triangle in place of a
        // tetrahedron.
        if (kCells[query.cell].indices[3] < 0)
        {
            // Outside the hull: three hull probes, the fourth weight 0.
            EXPECT_EQ(weights[3], 0.0f);
            EXPECT_GT(t, 0.0f);
        }
    }
}

TEST_F(LightProbesTest, TheWalkTakesAtMostTheCellCountAndStopsAtTheEdgeOfTheSet)
{
    std::vector<Tetrahedron> cells = ReferenceCells();
    const LightProbes& probes = Make(cells);
    // From every starting cell, every point is found within eight weight evaluations.
    for (int start = -1; start < 8; ++start)
        for (const Query& query : kQueries)
        {
            // The cell is both input and output, so it is set again for each query; otherwise a
            // search would start from the previous answer.
            int cell = start;
            float weights[4], t;
            int steps = 0;
            probes.FindTetrahedron(Vector3f(query.point[0], query.point[1], query.point[2]), cell, weights, t, steps);
            EXPECT_EQ(cell, query.cell) << start;
            EXPECT_LE(steps, 8);
        }

    // A cell that leads nowhere: a walk through it leaves the set, the
    // coefficients stay zero and the renderer's cached cell is kept.
    for (int k = 0; k < 4; ++k)
        cells[1].neighbors[k] = -1;
    // The walk starts in cell 1 for a point that lies in cell 0, so it has to leave through a
    // neighbour, and all four are now -1. The cached value 2 is neither the start nor the answer,
    // so any write to it would show.
    const LightProbes& open = Make(cells);
    const Query& inFirst = kQueries[2];
    ASSERT_EQ(inFirst.cell, 0);
    int32_t cached = 2;
    int cell = 1;
    float coefficients[27], weights[4], t;
    open.GetInterpolatedLightProbe(Vector3f(inFirst.point[0], inFirst.point[1], inFirst.point[2]), &cached, coefficients, cell,
                                   weights, t);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(cached, 2);
    for (float c : coefficients)
        EXPECT_EQ(c, 0.0f);
    // Without a cell given the search starts at the cached one and remembers where it ends.
    const Query& inThird = kQueries[1];
    ASSERT_EQ(inThird.cell, 2);
    // The cache names cell 0 and the point lies in cell 2, so both outputs have to change for the
    // checks to pass.
    cached = 0;
    cell = -1;
    probes.GetInterpolatedLightProbe(Vector3f(inThird.point[0], inThird.point[1], inThird.point[2]), &cached, coefficients, cell,
                                     weights, t);
    EXPECT_EQ(cell, 2);
    EXPECT_EQ(cached, 2);
}

TEST_F(LightProbesTest, ANegativeDiscriminantPutsThePointOnTheHullTriangle)
{
    // One outer cell solved as a quadratic: a = 1, b = 0, c = 1 everywhere has no real root.
    std::vector<Tetrahedron> cells = ReferenceCells();
    Tetrahedron& outer = cells[4];
    // An index of -2 selects the quadratic, and the matrix's last column supplies its constant
    // parts. With the rest zero, the coefficients are the same for every point: b * b - 4 * a * c
    // = 0 - 4 = -4.
    outer.indices[3] = -2;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            outer.matrix.Get(row, column) = 0.0f;
    outer.matrix.Get(0, 3) = 1.0f;
    outer.matrix.Get(2, 3) = 1.0f;
    const LightProbes& probes = Make(cells);
    float weights[4], t = -1.0f;
    // The face x + y + z = 4 of probes 1, 3, 2: the point's own barycentric coordinates in it.
    probes.GetBarycentricCoordinates(4, Vector3f(2.0f, 1.0f, 1.0f), weights, t);
    // t went in as -1, so the 0 was written by the call. The point (2, 1, 1) has the sum 4 and
    // lies on the face, and its three weights add up to 1.
    EXPECT_EQ(t, 0.0f);
    EXPECT_NEAR(weights[0], 0.5f, 1e-6f);
    EXPECT_NEAR(weights[1], 0.25f, 1e-6f);
    EXPECT_NEAR(weights[2], 0.25f, 1e-6f);
    EXPECT_EQ(weights[3], 0.0f);
    // On the inner side of the triangle the walk is sent across it.
    probes.GetBarycentricCoordinates(4, Vector3f(1.0f, 1.0f, 1.0f), weights, t);
    EXPECT_EQ(weights[3], -1.0f);
}

TEST_F(LightProbesTest, WithoutCellsEverythingIsZero)
{
    LightProbes& probes = Make({});
    // The outputs start with stale values, so the zeros below show that the call clears them and
    // does not just return early. In this array only the first element starts at 1.
    float coefficients[27] = {1.0f};
    float weights[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float t = 5.0f;
    int cell = 3;
    probes.GetInterpolatedLightProbe(Vector3f(0.5f, 0.5f, 0.5f), static_cast<Renderer*>(nullptr), coefficients, cell, weights, t);
    EXPECT_EQ(cell, -1);
    for (float w : weights)
        EXPECT_EQ(w, 0.0f);
    for (float c : coefficients)
        EXPECT_EQ(c, 0.0f);
}

TEST_F(LightProbesTest, SetCoefficientsNeeds27PerProbe)
{
    LightProbes& probes = Make(ReferenceCells());
    std::vector<float> values(5 * 27, 0.5f);
    {
        LogCapture log;
        // The count is in floats, not sets: 4 * 27 = 108 is reported as 4 sets against 5 probes.
        // The whole call is refused, so probe 0 keeps its reference value although the data would
        // have covered it.
        probes.SetCoefficients(values.data(), 4 * 27);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Number of coefficient sets (4) has to be equal to current light probe count (5).");
    }
    EXPECT_EQ(probes.GetCoefficients()[0].sh[1], kCoefficients[0][1]);
    probes.SetCoefficients(values.data(), 5 * 27);
    // The very last float, number 135 of 135, shows that the copy reaches the end of the set.
    EXPECT_EQ(probes.GetCoefficients()[4].sh[26], 0.5f);
}

TEST_F(LightProbesTest, ADamagedSetIsRefusedWithAnError)
{
    struct Case
    {
        int cell, field, value; // field 0-3 an index, 4-7 a neighbour
        const char* what;
    };
    // Each row breaks one limit. Probe indices run from 0 to 4, and only the fourth may be
    // negative, so 5, 7 and a -3 in the second slot are refused. Neighbours run from -1, meaning
    // none, to 7, so 8 and -2 are refused. Field 6 is neighbour 2, as 6 - 4 = 2.
    const Case cases[] = {
        {0, 0, 5, "cell 0 names probe 5 of 5"},     {2, 3, 7, "cell 2 names probe 7 of 5"}, // an inner cell's fourth probe
        {5, 1, -3, "cell 5 names probe -3 of 5"},                                           // a hull triangle's probe
        {1, 6, 8, "cell 1 names neighbour 8 of 8"}, {7, 4, -2, "cell 7 names neighbour -2 of 8"},
    };
    for (const Case& c : cases)
    {
        std::vector<Tetrahedron> cells = ReferenceCells();
        if (c.field < 4)
            cells[size_t(c.cell)].indices[c.field] = c.value;
        else
            cells[size_t(c.cell)].neighbors[c.field - 4] = c.value;
        // Capture starts before Make, because the error is logged inside its SetData call; a new
        // capture per case keeps the count at one.
        LogCapture log;
        LightProbes& probes = Make(cells, false);
        ASSERT_EQ(log.Count(), 1u) << c.what;
        EXPECT_NE(log.Entries()[0].message.find(c.what), std::string::npos) << log.Entries()[0].message;
        // A refusal drops the probes as well as the cells, so no part of a bad set can be looked
        // up.
        EXPECT_EQ(probes.GetCellCount(), 0);
        EXPECT_EQ(probes.GetProbeCount(), 0);
    }

    // Counts that differ: coefficients or hull rays for another number of probes.
    std::vector<Vector3f> positions(5, Vector3f(0, 0, 0)), rays(4, Vector3f(0, 0, 0));
    std::vector<LightProbeCoefficients> coefficients(5);
    LightProbes& probes = Make({});
    LogCapture log;
    // The first call has matching coefficients but 4 rays for 5 probes. The second has no cells
    // and fails on 3 coefficient sets for 5 positions. Each logs one error.
    EXPECT_FALSE(probes.SetData(positions, coefficients, ReferenceCells(), rays));
    EXPECT_FALSE(probes.SetData(positions, std::vector<LightProbeCoefficients>(3), {}, rays));
    EXPECT_EQ(log.Count(), 2u);
    // Without cells no hull rays are needed.
    EXPECT_TRUE(probes.SetData(positions, coefficients, {}, {}));
}

TEST_F(LightProbesTest, AReadSetIsCheckedToo)
{
    LightProbes& source = Make(ReferenceCells());
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(source, bytes, 0);
    LightProbes* read = static_cast<LightProbes*>(ProduceObject(kClassLightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(read);
    // The check belongs to the read itself: the cells are there, or refused, without a call to
    // AwakeFromLoad.
    DeserializeObjectFromBytes(*read, bytes, 0);
    EXPECT_EQ(read->GetCellCount(), 8);
    EXPECT_EQ(read->GetTetrahedra()[4].matrix.Get(1, 3), source.GetTetrahedra()[4].matrix.Get(1, 3));
    EXPECT_EQ(read->GetCoefficients()[3].sh[26], kCoefficients[3][26]);

    // The first cell's first probe index is the first word after the counts and the
    // positions and coefficients: set it past the probes.
    const size_t name = 4 + ((std::strlen(source.GetName()) + 3) & ~size_t(3));
    // After the name come a count and 5 positions of 12 bytes, a count and 5 coefficient sets of
    // 27 * 4 = 108 bytes, then the cell count: 4 + 60 + 4 + 540 + 4 = 612 bytes. A five-letter
    // name takes 4 + 8 = 12 bytes with padding, which puts the index at 624. A change to the
    // serialized layout has to be followed here.
    const size_t firstIndex = name + 4 + 5 * 12 + 4 + 5 * 108 + 4;
    const int32_t bad = 9;
    std::memcpy(bytes.data() + firstIndex, &bad, sizeof(bad));
    LogCapture log;
    LightProbes* damaged = static_cast<LightProbes*>(ProduceObject(kClassLightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(damaged);
    DeserializeObjectFromBytes(*damaged, bytes, 0);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(damaged->GetCellCount(), 0);
}

TEST_F(LightProbesTest, AnObjectsSphericalHarmonicsTakeTheProbesAtItsCentre)
{
    LightProbes& probes = Make(ReferenceCells());
    LightmapSettings* settings =
        static_cast<LightmapSettings*>(ProduceObject(kClassLightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->SetLightProbes(&probes);
    // The lookup below is given no probe set, so it has to find this one through the manager
    // context.
    SetManagerInContext(kLightmapSettings, settings);
    MeshRenderer& renderer = MakeRenderer("Probed");
    const Query& query = kQueries[2];
    const Vector3f centre(query.point[0], query.point[1], query.point[2]);
    float sh[27];
    // Only renderers that ask for probes get them.
    EXPECT_FALSE(GetRendererLightProbeSH(renderer, centre, sh));
    renderer.m_UseLightProbes = true;
    ASSERT_TRUE(GetRendererLightProbeSH(renderer, centre, sh));
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(sh[i], query.coefficients[i], 1e-4f);
    // The cell found is kept on the renderer, as the starting point for its next search.
    EXPECT_EQ(renderer.m_LightProbeHint, query.cell);

    // Light selection adds them to the ambient term.
    ForwardLightsObject object;
    object.center = centre;
    object.probeSH = sh;
    // The list stays empty, so only the ambient colour and the probes can contribute to the block.
    ActiveLightList lights;
    std::vector<uint8_t> buffer;
    const ColorRGBAf ambient(0.1f, 0.2f, 0.3f, 1.0f);
    const size_t offset =
        SelectForwardLightsForObject(buffer, nullptr, 0, lights, object, false, false, false, 4, false, ambient);
    const ForwardLightsBlock& block = GetForwardLightsBlock(buffer, offset);
    // The three channels of one coefficient lie side by side, so index 0 takes the red ambient and
    // index 2 the blue. The ambient shares are 0.1 * 3.5449078 = 0.354 and 0.3 * 3.5449078 =
    // 1.063, with the probe value added to each.
    EXPECT_NEAR(block.sh[0], 0.1f * 3.5449078f + sh[0], 1e-5f);
    EXPECT_NEAR(block.sh[2], 0.3f * 3.5449078f + sh[2], 1e-5f);
    // The ambient reaches only the constant term, so the last coefficient is the probes' alone.
    EXPECT_NEAR(block.sh[26], sh[26], 1e-6f);

    // The context lets go of the settings before they are destroyed, so that later tests don't
    // find a dead pointer there.
    SetManagerInContext(kLightmapSettings, nullptr);
    DestroyObject(settings);
}
