// Light probes: the stored set and its checks, the walk through the cells, the
// weights inside inner and outer cells and the blended coefficients.
#include "Runtime/Camera/LightProbes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Checks a probe set when it is taken in, so that lookups can index its arrays without checking
// again. A lookup zeroes its result, starts from a given or remembered cell and computes the
// point's weights there. A negative weight tells which face to cross, and the walk goes on until
// no weight is negative or it has to stop. The last weights then blend the coefficients of the
// cell's probes. The remembered cell belongs to the caller, so lookups are const and leave the
// probe data alone.
const char* const kMatrixNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23"};
const char* const kShNames[27] = {"sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
                                  "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                                  "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};

double Cbrt(double value) { return std::cbrt(value); }
}

template<class TransferFunction>
void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < 27; ++i)
        transfer.Transfer(sh[i], kShNames[i]);
}

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    // Storage runs by column but the names run by row: row 1, column 2 lives in m_Data[7] and is
    // transferred as kMatrixNames[6], "e12".
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kMatrixNames[row * 4 + column]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    transfer.Transfer(matrix, "matrix");
}

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BakedPositions, "bakedPositions", 1);
    transfer.Transfer(m_BakedCoefficients, "bakedCoefficients");
    transfer.Transfer(m_Tetrahedra, "tetrahedra", 1);
    transfer.Transfer(m_HullRays, "hullRays", 1);
    // The check has to follow all four arrays because it compares their counts with one another;
    // writing skips it.
    if constexpr (TransferFunction::IsReading())
        Validate();
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
IMPLEMENT_ENGINE_CLASS(LightProbes)

void LightProbes::Clear()
{
    m_BakedPositions.clear();
    m_BakedCoefficients.clear();
    m_Tetrahedra.clear();
    m_HullRays.clear();
}

bool LightProbes::Validate()
{
    const int probes = GetProbeCount();
    const int cells = GetCellCount();
    char problem[160] = {};
    // Hull rays are required only when there are cells, since only outer cells read them. Probes
    // without cells pass, and lookups then give zeros.
    if (int(m_BakedCoefficients.size()) != probes)
        std::snprintf(problem, sizeof(problem), "%d coefficient sets for %d probes", int(m_BakedCoefficients.size()), probes);
    else if (cells > 0 && int(m_HullRays.size()) != probes)
        std::snprintf(problem, sizeof(problem), "%d hull rays for %d probes", int(m_HullRays.size()), probes);
    for (int c = 0; c < cells && problem[0] == '\0'; ++c)
    {
        const Tetrahedron& cell = m_Tetrahedra[size_t(c)];
        // The fourth index of an outer cell is a marker for the kind of equation, not a probe, so
        // it is kept out of the range check.
        const int used = cell.indices[3] < 0 ? 3 : 4;
        for (int k = 0; k < used; ++k)
            if (cell.indices[k] < 0 || cell.indices[k] >= probes)
                std::snprintf(problem, sizeof(problem), "cell %d names probe %d of %d", c, cell.indices[k], probes);
        // -1 passes because it ends the walk. With 10 cells, -1 to 9 are accepted and 10 is not.
        for (int k = 0; k < 4 && problem[0] == '\0'; ++k)
            if (cell.neighbors[k] < -1 || cell.neighbors[k] >= cells)
                std::snprintf(problem, sizeof(problem), "cell %d names neighbour %d of %d", c, cell.neighbors[k], cells);
    }
    if (problem[0] == '\0')
        return true;
    ErrorStringObject(std::string("The light probes '") + GetName() + "' are damaged (" + problem +
                          "); they are not used and objects take the ambient light only.",
                      GetInstanceID());
    // Emptying the four arrays together keeps their counts in step, and without cells a lookup
    // returns before it indexes anything.
    Clear();
    return false;
}

bool LightProbes::SetData(const std::vector<Vector3f>& positions, const std::vector<LightProbeCoefficients>& coefficients,
                          const std::vector<Tetrahedron>& tetrahedra, const std::vector<Vector3f>& hullRays)
{
    m_BakedPositions = positions;
    m_BakedCoefficients = coefficients;
    m_Tetrahedra = tetrahedra;
    m_HullRays = hullRays;
    return Validate();
}

// Replaces the coefficients only. Positions and cells stay, so the count must match the probes to
// keep the set consistent; on a mismatch the old values remain.
void LightProbes::SetCoefficients(const float* values, int count)
{
    if (values == nullptr || count != GetProbeCount() * 27)
    {
        ErrorString(FormatString("Number of coefficient sets (%i) has to be equal to current light probe count (%i).", count / 27,
                                 GetProbeCount()));
        return;
    }
    m_BakedCoefficients.resize(size_t(count / 27));
    // One copy fills every set because LightProbeCoefficients holds nothing but its 27 floats: 4
    // probes take 108 values.
    std::memcpy(m_BakedCoefficients.data(), values, sizeof(float) * size_t(count));
}

// Computes the point's weights in one cell, and t for an outer cell. Inner cells need one matrix
// product; outer cells solve for t, move the hull triangle along its rays by it and weigh the
// point in the moved triangle. The cell index is not checked here, so callers pass one in range.
void LightProbes::GetBarycentricCoordinates(int cellIndex, const Vector3f& p, float weights[4], float& t) const
{
    const Tetrahedron& cell = m_Tetrahedra[size_t(cellIndex)];
    const Matrix3x4f& m = cell.matrix;
    t = 0.0f;
    if (cell.indices[3] >= 0)
    {
        // The matrix works on the offset from the fourth probe. At that probe the offset is zero,
        // which gives the weights 0, 0, 0, 1.
        const Vector3f d = p - m_BakedPositions[size_t(cell.indices[3])];
        for (int row = 0; row < 3; ++row)
            weights[row] = m.Get(row, 0) * d.x + m.Get(row, 1) * d.y + m.Get(row, 2) * d.z;
        weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        return;
    }
    const Vector3f p0 = m_BakedPositions[size_t(cell.indices[0])];
    const Vector3f p1 = m_BakedPositions[size_t(cell.indices[1])];
    const Vector3f p2 = m_BakedPositions[size_t(cell.indices[2])];
    // The hull triangle is wound so that its normal points into the hull; a positive dot product
    // therefore means the point is on the inner side.
    if (Dot(p - p0, Cross(p1 - p0, p2 - p0)) > 0.0f)
    {
        // Inside the hull: across the triangle, to neighbours[3].
        weights[0] = weights[1] = weights[2] = 0.0f;
        // The single negative weight is what makes FindTetrahedron reject this cell and choose
        // neighbors[3].
        weights[3] = -1.0f;
        return;
    }
    // Here the fourth matrix column counts too, and the position is used as it is, not as an
    // offset. The three results are the coefficients of the equation for t, kept in double to
    // limit rounding in the cubes and differences below.
    double coefficient[3];
    for (int row = 0; row < 3; ++row)
        coefficient[row] =
            double(m.Get(row, 0)) * p.x + double(m.Get(row, 1)) * p.y + double(m.Get(row, 2)) * p.z + m.Get(row, 3);
    const double a = coefficient[0], b = coefficient[1], c = coefficient[2];
    double root = 0.0;
    if (cell.indices[3] == -1)
    {
        // t^3 + a t^2 + b t + c = 0.
        const double third = a / 3.0;
        // Substituting t = x - a/3 removes the squared term and leaves x^3 + 3 pp x + 2 q = 0; the
        // sign of q^2 + pp^3 then picks the formula.
        const double pp = b / 3.0 - third * third;
        const double q = third * third * third - third * (b / 2.0) + c / 2.0;
        const double discriminant = q * q + pp * pp * pp;
        if (discriminant >= 0.0)
        {
            // For a = 0, b = 3, c = -4: pp = 1, q = -2, the discriminant is 5, u is about 1.618,
            // and the root is 1.618 - 0.618 = 1.
            const double u = Cbrt(std::sqrt(discriminant) - q);
            root = u - pp / u - third;
        }
        else
        {
            // Three real roots, of which this takes the largest, as theta / 3 stays within 0 to 60
            // degrees. For t^3 - 3t = 0, theta is 90 degrees and the root 2 cos 30 = 1.732.
            const double theta = std::acos(-q / std::sqrt(-pp * pp * pp));
            root = 2.0 * std::sqrt(-pp) * std::cos(theta / 3.0) - third;
        }
    }
    else if (std::fabs(a) < 0.00001)
        root = std::fabs(b) > 0.00001 ? -c / b : 0.0;
    else
    {
        // Solves a t^2 + b t + c = 0; a near-zero a was handled above as a linear equation. For a
        // = 1, b = 1, c = -6 the root is (5 - 1) / 2 = 2. Without a real root, t = 0 leaves the
        // hull triangle where it is.
        const double discriminant = b * b - 4.0 * a * c;
        root = discriminant < 0.0 ? 0.0 : (std::sqrt(discriminant) - b) / (2.0 * a);
    }
    t = float(root);
    const Vector3f q0 = p0 + m_HullRays[size_t(cell.indices[0])] * t;
    const Vector3f q1 = p1 + m_HullRays[size_t(cell.indices[1])] * t;
    const Vector3f q2 = p2 + m_HullRays[size_t(cell.indices[2])] * t;
    // Barycentric coordinates in the coordinate plane that drops the axis of the
    // largest component of the triangle's normal.
    const Vector3f normal = Cross(q1 - q0, q2 - q0);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    // Dropping the largest axis keeps the projected triangle as large as possible, so the divisor
    // is not needlessly small. A normal of (0.1, -0.9, 0.3) drops y and works in x and z.
    const int drop = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
    const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
    auto cross2 = [u, v](const Vector3f& e, const Vector3f& f) { return e[u] * f[v] - e[v] * f[u]; };
    const float area = cross2(q1 - q0, q2 - q0);
    // Each weight is the area of the triangle opposite its corner over the whole area. Both areas
    // flip sign together, so the winding does not matter.
    weights[0] = cross2(q1 - p, q2 - p) / area;
    weights[1] = cross2(q2 - p, q0 - p) / area;
    weights[2] = 1.0f - weights[0] - weights[1];
    // Zero passes the containment test, so the three triangle weights alone decide whether an
    // outer cell is accepted.
    weights[3] = 0.0f;
}

void LightProbes::FindTetrahedron(const Vector3f& position, int& cellIndex, float weights[4], float& t, int& steps) const
{
    const int cells = GetCellCount();
    // A remembered cell may come from another probe set; out of range it restarts at cell 0, and
    // in range it merely costs more steps.
    if (cellIndex < 0 || cellIndex >= cells)
        cellIndex = 0;
    steps = 0;
    int previous = -1, twoBack = -1;
    // The step limit ends walks that circle through more than two cells, which the check below
    // does not notice.
    while (steps < cells)
    {
        GetBarycentricCoordinates(cellIndex, position, weights, t);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // The walk would bounce between two cells.
        if (cellIndex == twoBack)
            return;
        const int32_t* neighbors = m_Tetrahedra[size_t(cellIndex)].neighbors;
        int next;
        // Crosses the face with the most negative weight. Comparisons are strict, so ties go to
        // the later index: (0.5, -0.2, 0.9, -0.2) takes neighbors[3].
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            next = neighbors[0];
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            next = neighbors[1];
        else if (weights[2] < weights[3])
            next = neighbors[2];
        else
            next = neighbors[3];
        twoBack = previous;
        previous = cellIndex;
        cellIndex = next;
        ++steps;
        // Leaving through a face without a neighbour keeps the index out of range, which tells the
        // caller that no cell was found.
        if (cellIndex < 0 || cellIndex >= cells)
            return;
    }
}

void LightProbes::InterpolateCoefficients(int cellIndex, const float weights[4], float coefficients[27]) const
{
    const Tetrahedron& cell = m_Tetrahedra[size_t(cellIndex)];
    const int count = cell.indices[3] < 0 ? 3 : 4;
    for (int k = 0; k < count; ++k)
    {
        const float* set = m_BakedCoefficients[size_t(cell.indices[k])].sh;
        // Adds to what is already there, so the caller must zero the array first.
        for (int i = 0; i < 27; ++i)
            coefficients[i] += weights[k] * set[i];
    }
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float coefficients[27], int& cellIndex,
                                            float weights[4], float& t) const
{
    GetInterpolatedLightProbe(position, renderer != nullptr ? &renderer->m_LightProbeHint : nullptr, coefficients, cellIndex,
                              weights, t);
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, int32_t* cachedCell, float coefficients[27], int& cellIndex,
                                            float weights[4], float& t) const
{
    std::memset(coefficients, 0, sizeof(float) * 27);
    const int cells = GetCellCount();
    if (cells == 0)
    {
        cellIndex = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        t = 0.0f;
        return;
    }
    // The caller's own valid cell wins over the cache; passing -1 asks for the cached one.
    if ((cellIndex < 0 || cellIndex >= cells) && cachedCell != nullptr)
        cellIndex = *cachedCell;
    int steps = 0;
    FindTetrahedron(position, cellIndex, weights, t, steps);
    // Returning here keeps the last good cell in the cache and the coefficients at zero.
    if (cellIndex < 0 || cellIndex >= cells)
        return;
    if (cachedCell != nullptr)
        *cachedCell = cellIndex;
    InterpolateCoefficients(cellIndex, weights, coefficients);
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    Object* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    // The cast is unchecked, so the object held by the settings has to be a LightProbes; null
    // passes through as null.
    return static_cast<LightProbes*>(probes);
}

bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& center, float coefficients[27])
{
    if (renderer.GetRendererType() == kRendererIntermediate || !renderer.GetUseLightProbes())
        return false;
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr || probes->GetProbeCount() == 0)
        return false;
    int cell = -1;
    float weights[4];
    float t = 0.0f;
    probes->GetInterpolatedLightProbe(renderer.GetLightProbePosition(center), renderer.GetLightProbeCellCache(), coefficients,
                                      cell, weights, t);
    // True means that the array was written, not that a cell was found: outside all cells it holds
    // zeros.
    return true;
}
