// Height fields of the physics kit: a grid of 16-bit heights with two triangle
// materials per cell, made by the SDK from a description and shared by the
// height-field shapes built on it. Rows run along the shape's local X axis,
// columns along its Z axis, heights along Y; each cell is cut along the
// diagonal from sample (row, column) to (row + 1, column + 1). A triangle
// whose combined material index (the shape's high bits above the sample's
// seven) equals the shape's hole material is not there: rays, contacts and
// sweeps pass through it.
#pragma once

#include <cstdint>
#include "Platform/PhysicsKit/NxShape.h"

enum NxHeightFieldFormat
{
    NX_HF_S16_TM = 1, // 16-bit signed height with two triangle materials per sample
};

// One sample as a 32-bit word: height in bits 0-15 (signed), the material of
// the cell's first triangle in bits 16-22, the tessellation flag in bit 23,
// the second triangle's material in bits 24-30.
struct NxHeightFieldSample
{
    static int16_t Height(uint32_t word) { return int16_t(word & 0xFFFFu); }
    static uint32_t MaterialIndex0(uint32_t word) { return (word >> 16) & 0x7Fu; }
    static uint32_t MaterialIndex1(uint32_t word) { return (word >> 24) & 0x7Fu; }
    static bool TessFlag(uint32_t word) { return (word & 0x800000u) != 0; }
};

class NxHeightFieldDesc
{
public:
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    NxHeightFieldFormat format = NX_HF_S16_TM;
    // Bytes from one sample to the next; samples lie row after row.
    uint32_t sampleStride = 0;
    const void* samples = nullptr;
    // Kept and handed back; the kit's fields have no thickness of their own.
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;

    // Two rows and two columns at least, at most 8193 of each, samples given
    // with a stride of at least 4 bytes, the known format, finite values.
    bool isValid() const;
};

// The grid itself; the kit keeps its own copy of the samples.
class NxHeightField
{
public:
    virtual ~NxHeightField() {}
    // Replaces the whole grid (its size may change); false for an invalid
    // description, the field left as it was. Shapes on it follow at once.
    virtual bool loadFromDesc(const NxHeightFieldDesc& desc) = 0;
    // The description with the kit's samples (4 bytes apart, valid while the field is).
    virtual void saveToDesc(NxHeightFieldDesc& desc) const = 0;
    virtual uint32_t getNbRows() const = 0;
    virtual uint32_t getNbColumns() const = 0;
    virtual NxHeightFieldFormat getFormat() const = 0;
    virtual float getConvexEdgeThreshold() const = 0;
    virtual uint32_t getFlags() const = 0;
    // The sample word at (row, column); 0 outside the grid.
    virtual uint32_t getSample(uint32_t row, uint32_t column) const = 0;
    // Overwrites the rectangle of rowCount x columnCount samples from (startRow,
    // startColumn); the source holds the rectangle's rows rowStride bytes apart,
    // 4-byte samples within a row. False, with nothing changed, for a rectangle
    // that does not lie inside the grid or a stride shorter than a row.
    virtual bool updateSamples(uint32_t startRow, uint32_t startColumn, uint32_t rowCount, uint32_t columnCount,
                               uint32_t rowStride, const void* samples) = 0;
    // The number of shapes built on the field.
    virtual uint32_t getReferenceCount() const = 0;
};

class NxHeightFieldShapeDesc : public NxShapeDesc
{
public:
    NxHeightFieldShapeDesc()
        : NxShapeDesc(NX_SHAPE_HEIGHTFIELD)
    {
    }
    // A height field, finite positive scales.
    bool isValid() const override;

    NxHeightField* heightField = nullptr;
    float heightScale = 1.0f; // world height of one height unit
    float rowScale = 1.0f;    // distance between neighbouring rows (local X)
    float columnScale = 1.0f; // distance between neighbouring columns (local Z)
    NxMaterialIndex materialIndexHighBits = 0;
    NxMaterialIndex holeMaterial = 0;
    uint32_t meshFlags = 0; // NxMeshShapeFlag
};

class NxHeightFieldShape : public NxShape
{
public:
    virtual NxHeightField& getHeightField() const = 0;
    virtual float getHeightScale() const = 0;
    virtual float getRowScale() const = 0;
    virtual float getColumnScale() const = 0;
    virtual NxMaterialIndex getMaterialIndexHighBits() const = 0;
    virtual NxMaterialIndex getHoleMaterial() const = 0;
    // The surface height above the shape's origin at a point of its local XZ
    // plane, on the cell's triangles; 0 outside the grid.
    virtual float getHeightAtShapePoint(float x, float z) const = 0;
    virtual void saveToDesc(NxHeightFieldShapeDesc& desc) const = 0;

protected:
    NxHeightFieldShape()
        : NxShape(NX_SHAPE_HEIGHTFIELD)
    {
    }
};
