// The light probes' serialized read under arbitrary bytes, through the real
// class: whatever was read is checked, then searched and blended from every cell.
#include "tests/Runtime/Camera/LightProbesFuzz.h"

#include <cstdlib>
#include <cstring>
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Camera/CameraTestEngine.h"
#include "tests/Runtime/Camera/LightProbeReference.h"
#include "tests/Support/SilentLog.h"

namespace
{
// Feeds arbitrary bytes to a real LightProbes object and then uses whatever came out of them, so
// that an index the read let through is followed and not merely stored. The camera engine has to
// be started once before an object is produced. After that each input gets an object of its own,
// which is read, woken, searched, written back and destroyed. The seeds come from the same
// serializer, so mutations begin from the engine's own binary form.
bool g_Started = false;

LightProbes* NewProbes()
{
    return static_cast<LightProbes*>(ProduceObject(kClassLightProbes, 0, kMemBaseObject, kCreateObjectDefault));
}

// The starts run from -1 up to and including the cell count, so a missing start and one just past
// the last cell are both tried: 8 cells give 10 starts and, with 4 points, 40 lookups. An empty
// set still gets the starts -1 and 0.
void Exercise(LightProbes& probes, const uint8_t* data, size_t size)
{
    // A point from the input's last twelve bytes, and a few fixed ones.
    Vector3f points[4] = {Vector3f(0.6f, 1.2f, 1.8f), Vector3f(3.0f, 3.0f, 3.0f), Vector3f(-1.0f, 1.5f, 0.5f),
                          Vector3f(0.0f, 0.0f, 0.0f)};
    // The raw bits may form a NaN or an infinity; an input shorter than twelve bytes leaves the
    // origin here.
    if (size >= 12)
        std::memcpy(&points[3], data + size - 12, 12);
    float coefficients[27], weights[4], t;
    for (const Vector3f& point : points)
        for (int start = -1; start <= probes.GetCellCount(); ++start)
        {
            int cell = start;
            int32_t cached = start;
            probes.GetInterpolatedLightProbe(point, &cached, coefficients, cell, weights, t);
        }
    std::vector<float> values(size_t(probes.GetProbeCount()) * 27, 0.25f);
    probes.SetCoefficients(values.data(), int(values.size()));
    // This claims 27 floats more than the vector holds, so the count has to be refused before
    // anything is copied.
    probes.SetCoefficients(values.data(), int(values.size()) + 27);
}
}

void FuzzLightProbesInitialize()
{
    if (g_Started)
        return;
    if (!StartCameraEngine())
        abort();
    SilenceEngineLog();
    g_Started = true;
}

void FuzzLightProbesOneInput(const uint8_t* data, size_t size)
{
    LightProbes* probes = NewProbes();
    std::vector<uint8_t> bytes(data, data + size);
    DeserializeObjectFromBytes(*probes, bytes, 0);
    probes->AwakeFromLoad(kDidLoadFromDisk);
    Exercise(*probes, data, size);
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*probes, written, 0);
    DestroyObject(probes);
}

std::vector<std::vector<uint8_t>> LightProbesFuzzSeeds()
{
    using namespace LightProbeReference;
    std::vector<Vector3f> positions, rays;
    std::vector<LightProbeCoefficients> coefficients(5);
    for (int p = 0; p < 5; ++p)
    {
        positions.emplace_back(kPositions[p][0], kPositions[p][1], kPositions[p][2]);
        rays.emplace_back(kHullRays[p][0], kHullRays[p][1], kHullRays[p][2]);
        std::memcpy(coefficients[size_t(p)].sh, kCoefficients[p], sizeof(kCoefficients[p]));
    }
    std::vector<Tetrahedron> cells(8);
    for (int c = 0; c < 8; ++c)
    {
        std::memcpy(cells[size_t(c)].indices, kCells[c].indices, sizeof(kCells[c].indices));
        std::memcpy(cells[size_t(c)].neighbors, kCells[c].neighbors, sizeof(kCells[c].neighbors));
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                cells[size_t(c)].matrix.Get(row, column) = kCells[c].matrix[row * 4 + column];
    }
    std::vector<std::vector<uint8_t>> seeds;
    LightProbes* probes = NewProbes();
    for (int cut = 0; cut < 2; ++cut)
    {
        // The second pass comes after the pop and hands over seven cells, where 6 is the highest
        // neighbour index in range.
        probes->SetData(positions, coefficients, cells, rays);
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*probes, bytes, 0);
        seeds.push_back(bytes);
        cells.pop_back();
    }
    DestroyObject(probes);
    return seeds;
}
