// LightProbes (class 197): baked light probes, each a set of 27 spherical-
// harmonics coefficients at a point, with the tetrahedral cells of the probe
// cloud (inner cells of four probes, outer cells over the hull triangles) in
// which a point is found by walking from cell to cell, and the blend of the
// coefficients of the cell's probes by the point's weights.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/TransferBase.h"

class BaseRenderer;
class Renderer;

// Nine coefficients for each of r, g and b.
struct LightProbeCoefficients
{
    float sh[27];

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Three rows and four columns, kept column by column; stored row by row.
struct Matrix3x4f
{
    float m_Data[12];

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Tetrahedron
{
    // An outer cell has indices[3] negative: -1 solves a cubic, any other
    // value a quadratic, for the hull triangle indices[0..2].
    int32_t indices[4];
    // Across the face opposite each vertex; -1 where there is none.
    int32_t neighbors[4];
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightProbes : public NamedObject
{
    DECLARE_ENGINE_CLASS(LightProbes, NamedObject)

public:
    LightProbes(MemLabelId label, ObjectCreationMode mode);

    // Probe, cell and neighbour indices and the array counts are checked as the
    // set is read: a set that does not hold together is emptied with an error,
    // so that it lights nothing.
    DECLARE_OBJECT_SERIALIZE()
    bool HasNoObjectReferences() const override { return true; }

    int GetProbeCount() const { return int(m_BakedPositions.size()); }
    int GetCellCount() const { return int(m_Tetrahedra.size()); }
    const std::vector<Vector3f>& GetPositions() const { return m_BakedPositions; }
    const std::vector<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
    const std::vector<Tetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
    const std::vector<Vector3f>& GetHullRays() const { return m_HullRays; }

    // A whole set at once, checked as a read set is; false (and emptied) when it does not hold together.
    bool SetData(const std::vector<Vector3f>& positions, const std::vector<LightProbeCoefficients>& coefficients,
                 const std::vector<Tetrahedron>& tetrahedra, const std::vector<Vector3f>& hullRays);
    // Copies count / 27 sets when count is 27 per probe, else reports the mismatch.
    void SetCoefficients(const float* values, int count);

    // The coefficients at the position; the search starts at the cell given, or
    // at the renderer's cached cell when that is out of range, and the renderer
    // keeps the cell found. Zeros, and the cell left out of range, when the
    // position is in no cell.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float coefficients[27], int& cellIndex,
                                   float weights[4], float& t) const;
    // The same with the cell a renderer keeps (null for none).
    void GetInterpolatedLightProbe(const Vector3f& position, int32_t* cachedCell, float coefficients[27], int& cellIndex,
                                   float weights[4], float& t) const;

    // The walk: weights of the last cell looked at and the number of steps taken.
    void FindTetrahedron(const Vector3f& position, int& cellIndex, float weights[4], float& t, int& steps) const;
    void GetBarycentricCoordinates(int cellIndex, const Vector3f& position, float weights[4], float& t) const;
    void InterpolateCoefficients(int cellIndex, const float weights[4], float coefficients[27]) const;

private:
    // Empty when the arrays do not hold together; the error names what is wrong.
    bool Validate();
    void Clear();

    std::vector<Vector3f> m_BakedPositions;
    std::vector<LightProbeCoefficients> m_BakedCoefficients;
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays;
};

// The current level's light probes (through its lightmap settings), or null.
LightProbes* GetLightProbes();
// The probes' coefficients at a renderer that uses them (not an intermediate
// one) when the level has probes; false, and nothing written, otherwise.
bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& center, float coefficients[27]);
