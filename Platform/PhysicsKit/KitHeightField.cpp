// The kit's height fields and height-field shapes over Bullet's height-field
// terrain: the field keeps the samples and the heights Bullet points at; each
// shape has its own Bullet shape over them, placed where Bullet's centred grid
// puts sample (0, 0) at the shape's origin, with holes left out and the
// triangles' own materials in contacts and ray hits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include "Platform/PhysicsKit/internal/KitShapeImpl.h"

namespace kit
{
namespace
{
// The part identifier the shapes hand Bullet with each triangle; the index is
// then 2 x (row x (columns - 1) + column) + triangle.
constexpr int kHeightFieldPart = -2;
}

class HeightFieldShape : public ShapeImpl<NxHeightFieldShape>
{
public:
    // Not owned. The shape is listed among the field's users, and the field's destructor sets this
    // back to null.
    HeightField* field = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    NxMaterialIndex materialIndexHighBits = 0;
    NxMaterialIndex holeMaterial = 0;
    uint32_t meshFlags = 0;
    // Every triangle a ray or contact visits is located: no divisions there.
    float inverseRowScale = 1.0f;
    // Both inverses are derived in BuildGeometry and must follow every change of rowScale or
    // columnScale, or Locate would name the wrong cells.
    float inverseColumnScale = 1.0f;

    ~HeightFieldShape() override
    {
        // Without this the field would go on calling FieldChanged on a destroyed shape. When the
        // field went first, the pointer is null and there is no list left to leave.
        if (field != nullptr)
            field->RemoveUser(this);
    }

    NxHeightField& getHeightField() const override { return *field; }
    float getHeightScale() const override { return heightScale; }
    float getRowScale() const override { return rowScale; }
    float getColumnScale() const override { return columnScale; }
    NxMaterialIndex getMaterialIndexHighBits() const override { return materialIndexHighBits; }
    NxMaterialIndex getHoleMaterial() const override { return holeMaterial; }
    float getHeightAtShapePoint(float x, float z) const override;
    void saveToDesc(NxHeightFieldShapeDesc& desc) const override
    {
        SaveCommon(desc);
        desc.heightField = field;
        desc.heightScale = heightScale;
        desc.rowScale = rowScale;
        desc.columnScale = columnScale;
        desc.materialIndexHighBits = materialIndexHighBits;
        desc.holeMaterial = holeMaterial;
        desc.meshFlags = meshFlags;
    }

    void BuildGeometry() override;
    // Rays at this shape go through CastOwnRay, which knows about holes and fills the hit with the
    // triangle's own index and material.
    bool CastsOwnRays() const override { return true; }
    bool CastOwnRay(const btVector3& from, const btVector3& to, NxRaycastHit& hit) const override;
    NxMaterialIndex ContactMaterial(const btCollisionObjectWrapper* wrapper, int partId, int index) const override;
    bool GetTriangle(int triangle, const btTransform& world, btVector3* corners) const override;

    // The field changed its storage or its range.
    void FieldChanged() { ReplaceGeometry(); }

    // The full material index of a triangle: the shape's high bits above the sample's seven.
    NxMaterialIndex CombinedMaterial(uint32_t row, uint32_t column, int triangle) const
    {
        // High bits 2 and a sample material of 44 give (2 << 7) | 44 = 300.
        return NxMaterialIndex((uint32_t(materialIndexHighBits) << 7) | field->TriangleMaterial(row, column, triangle));
    }
    bool MayHaveHoles() const
    {
        // A cheap test for the whole shape that lets callers skip IsHole for each triangle. With
        // hole material 300 the high bits must be 300 >> 7 = 2 and the field must have noted 300 &
        // 127 = 44. True means no more than that a hole is possible.
        return (holeMaterial >> 7) == materialIndexHighBits && field->MayHoldMaterial(holeMaterial & 0x7Fu);
    }
    bool IsHole(uint32_t row, uint32_t column, int triangle) const
    {
        return CombinedMaterial(row, column, triangle) == holeMaterial;
    }
    int TriangleIndex(uint32_t row, uint32_t column, int triangle) const
    {
        // Two indices per cell, row after row. With 4 columns there are 3 cells in a row, so row
        // 2, column 1, triangle 1 gives 2 x (2 x 3 + 1) + 1 = 15. Decode is the inverse and has to
        // change together with this.
        return int(2 * (size_t(row) * (field->getNbColumns() - 1) + column) + size_t(triangle));
    }
    // The cell and triangle of one of the Bullet shape's triangles (corners in
    // its local frame), from the triangle's centre.
    void Locate(const btVector3* corners, uint32_t& row, uint32_t& column, int& triangle) const;
    // The height-field triangle of an index this shape handed Bullet; false for others.
    bool Decode(int index, uint32_t& row, uint32_t& column, int& triangle) const;
    // The corners of a triangle in the shape's frame, in their winding order (upwards).
    void Corners(uint32_t row, uint32_t column, int triangle, Vector3f* corners) const;
};

namespace
{
// Bullet's terrain with the triangles it visits relabelled (cell and triangle)
// and the holes left out, for contacts, sweeps and overlaps alike.
ATTRIBUTE_ALIGNED16(class)
KitHeightfield final : public btHeightfieldTerrainShape
{
public:
    // Rows run along Bullet's x and columns along its z, with y up. Bullet keeps the pointer to
    // the heights instead of copying them, so they must stay where they are as long as this shape
    // is used. Heights go in unscaled; BuildGeometry sets the scale. The last argument turns the
    // quads' diagonals to run from (row, column) to (row + 1, column + 1), which Locate and
    // Corners count on.
    KitHeightfield(const HeightFieldShape& owner, const HeightField& field)
        : btHeightfieldTerrainShape(int(field.getNbRows()), int(field.getNbColumns()), field.GetHeights(), btScalar(1.0),
                                    btScalar(field.GetMinHeight()), btScalar(field.GetMaxHeight()), 1, true)
        , m_Owner(owner)
    {
    }
    void processAllTriangles(btTriangleCallback * callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
    {
        // Made anew for each query, so the question whether holes are possible is asked once and
        // reflects the field's present materials.
        Relabel relabel(m_Owner, *callback);
        btHeightfieldTerrainShape::processAllTriangles(&relabel, aabbMin, aabbMax);
    }

private:
    struct Relabel : public btTriangleCallback
    {
        Relabel(const HeightFieldShape& shape, btTriangleCallback& inner)
            : m_Shape(shape)
            , m_Inner(inner)
            , m_Holes(shape.MayHaveHoles())
        {
        }
        void processTriangle(btVector3* triangle, int, int) override
        {
            uint32_t row = 0, column = 0;
            int which = 0;
            // Bullet's own part and index are ignored: the cell is worked out from the corners,
            // which arrive scaled and in the centred frame Locate expects.
            m_Shape.Locate(triangle, row, column, which);
            if (m_Holes && m_Shape.IsHole(row, column, which))
                return;
            m_Inner.processTriangle(triangle, kHeightFieldPart, m_Shape.TriangleIndex(row, column, which));
        }
        const HeightFieldShape& m_Shape;
        btTriangleCallback& m_Inner;
        bool m_Holes;
    };
    // The owner holds this object in its btShape, so the reference stays good for as long as the
    // terrain exists.
    const HeightFieldShape& m_Owner;
};

// The closest hit of a ray in the Bullet shape's frame over the triangles that are there.
struct RayCallback : public btTriangleRaycastCallback
{
    RayCallback(const HeightFieldShape& shape, const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to)
        , m_Shape(shape)
        , m_Holes(shape.MayHaveHoles())
    {
    }
    void processTriangle(btVector3* triangle, int partId, int index) override
    {
        uint32_t row = 0, column = 0;
        int which = 0;
        // This callback is handed to performRaycast directly, without a Relabel in between, so it
        // finds the cell and drops holes itself. A hole must be dropped before the base class sees
        // it, or it would shorten the ray and hide the ground behind.
        m_Shape.Locate(triangle, row, column, which);
        if (m_Holes && m_Shape.IsHole(row, column, which))
            return;
        // Set before the base class runs, because reportHit is called from inside it and is not
        // told the cell.
        m_Row = row;
        m_Column = column;
        m_Which = which;
        btTriangleRaycastCallback::processTriangle(triangle, partId, index);
    }
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        // The base class calls this for a hit nearer than the best so far and takes the returned
        // fraction as its new bound, so the last call made belongs to the closest triangle.
        hitRow = m_Row;
        hitColumn = m_Column;
        hitTriangle = m_Which;
        return fraction;
    }
    const HeightFieldShape& m_Shape;
    bool m_Holes;
    uint32_t m_Row = 0, m_Column = 0;
    int m_Which = 0;
    uint32_t hitRow = 0, hitColumn = 0;
    // Stays -1 when nothing was hit, which is how CastOwnRay recognises a miss.
    int hitTriangle = -1;
};
}

void HeightFieldShape::BuildGeometry()
{
    // The field and the three scales must be set before this runs: the terrain is sized from the
    // field, and the inverses are taken from the scales.
    auto shape = std::make_unique<KitHeightfield>(*this, *field);
    inverseRowScale = 1.0f / rowScale;
    inverseColumnScale = 1.0f / columnScale;
    shape->setLocalScaling(btVector3(rowScale, heightScale, columnScale));
    // A void pointer remembers no type, so the cast fixes which base address is stored; whoever
    // reads it back has to cast to ShapeState as well.
    shape->setUserPointer(static_cast<ShapeState*>(this));
    // Bullet centres the grid on its box; the shape's origin is sample (0, 0) at height 0.
    const float middle = 0.5f * (float(field->GetMinHeight()) + float(field->GetMaxHeight()));
    // With 5 rows and a row scale of 2 the grid spans 8, so its middle lies at x = 4. Heights from
    // 100 to 300 at a scale of 0.01 put the middle at y = 2. A field whose range changes therefore
    // needs a new offset too.
    geometryOffset = Vector3f(0.5f * float(field->getNbRows() - 1) * rowScale, middle * heightScale,
                              0.5f * float(field->getNbColumns() - 1) * columnScale);
    hasGeometryOffset = true;
    btShape = std::move(shape);
}

void HeightFieldShape::Locate(const btVector3* corners, uint32_t& row, uint32_t& column, int& triangle) const
{
    // Corners lie on cell borders, where flooring could pick a neighbour; the centre is clear of
    // them.
    const btVector3 centre = (corners[0] + corners[1] + corners[2]) * btScalar(1.0 / 3.0);
    // A centre lies a third of a cell inside its triangle, so the product's
    // rounding never moves it across a cell or the diagonal.
    const float x = float(centre.x()) * inverseRowScale + 0.5f * float(field->getNbRows() - 1);
    // Adding half the grid undoes Bullet's centring: with 3 columns, local z from -1 to 1 in cells
    // becomes 0 to 2.
    const float z = float(centre.z()) * inverseColumnScale + 0.5f * float(field->getNbColumns() - 1);
    // Keeps the result a real cell: 3 rows have cells 0 and 1, so the upper bound is rows - 2.
    const float cellX = std::clamp(std::floor(x), 0.0f, float(field->getNbRows() - 2));
    const float cellZ = std::clamp(std::floor(z), 0.0f, float(field->getNbColumns() - 2));
    row = uint32_t(cellX);
    column = uint32_t(cellZ);
    // The centre of triangle 0 lies at (2/3, 1/3) of its cell and that of triangle 1 at (1/3,
    // 2/3), so comparing the two fractions tells them apart.
    triangle = x - cellX > z - cellZ ? 0 : 1;
}

bool HeightFieldShape::Decode(int index, uint32_t& row, uint32_t& column, int& triangle) const
{
    const size_t cellsPerRow = field->getNbColumns() - 1;
    // With 3 rows and 4 columns there are 6 cells and the indices 0 to 11; 12 / 2 = 6 is refused.
    // The outputs are left alone on false.
    if (index < 0 || size_t(index) / 2 >= (field->getNbRows() - 1) * cellsPerRow)
        return false;
    const size_t cell = size_t(index) / 2;
    row = uint32_t(cell / cellsPerRow);
    column = uint32_t(cell % cellsPerRow);
    triangle = index & 1;
    return true;
}

void HeightFieldShape::Corners(uint32_t row, uint32_t column, int triangle, Vector3f* corners) const
{
    auto at = [&](uint32_t r, uint32_t c) {
        const float height = float(NxHeightFieldSample::Height(field->getSample(r, c))) * heightScale;
        return Vector3f(float(r) * rowScale, height, float(c) * columnScale);
    };
    // Triangle 0 lies on the side of sample (row + 1, column), triangle 1 on the side of (row, column + 1).
    corners[0] = at(row, column);
    if (triangle == 0)
    {
        corners[1] = at(row + 1, column + 1);
        corners[2] = at(row + 1, column);
    }
    else
    {
        corners[1] = at(row, column + 1);
        corners[2] = at(row + 1, column + 1);
    }
}

bool HeightFieldShape::GetTriangle(int index, const btTransform& world, btVector3* corners) const
{
    uint32_t row = 0, column = 0;
    int triangle = 0;
    if (!Decode(index, row, column, triangle))
        return false;
    Vector3f local[3];
    Corners(row, column, triangle, local);
    // The world transform is the Bullet geometry's; the corners are in the shape's frame.
    const btVector3 offset = ToBt(geometryOffset);
    for (int i = 0; i < 3; ++i)
        corners[i] = world * (ToBt(local[i]) - offset);
    return true;
}

bool HeightFieldShape::CastOwnRay(const btVector3& from, const btVector3& to, NxRaycastHit& hit) const
{
    const btTransform world = GetWorldTransform();
    // The triangles come in the terrain's local frame, so the ray is taken there. Fractions along
    // it hold for the world ray as well.
    const btVector3 localFrom = world.invXform(from), localTo = world.invXform(to);
    RayCallback callback(*this, localFrom, localTo);
    // The cast relies on BuildGeometry putting nothing but a KitHeightfield into btShape.
    static_cast<const KitHeightfield*>(btShape.get())->performRaycast(&callback, localFrom, localTo);
    if (callback.hitTriangle < 0)
        return false;
    hit = NxRaycastHit();
    const float fraction = float(callback.m_hitFraction);
    const btVector3 point = from + (to - from) * fraction;
    hit.worldImpact = FromBt(point);
    // The fraction runs from 0 at from to 1 at to: a ray 20 long with a hit at 0.25 gives a
    // distance of 5.
    hit.distance = float((to - from).length()) * fraction;
    hit.faceID = hit.internalFaceID = uint32_t(TriangleIndex(callback.hitRow, callback.hitColumn, callback.hitTriangle));
    hit.materialIndex = CombinedMaterial(callback.hitRow, callback.hitColumn, callback.hitTriangle);
    btVector3 corners[3];
    // Fetched again by index, so the normal and the UV follow the winding of Corners and not the
    // order in which Bullet passed the triangle.
    GetTriangle(int(hit.faceID), world, corners);
    const btVector3 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0];
    btVector3 normal = e1.cross(e2);
    // An almost empty triangle has no direction to normalise, so the normal keeps the value of a
    // fresh NxRaycastHit.
    if (normal.length2() > SIMD_EPSILON)
        hit.worldNormal = FromBt(normal.normalized());
    const btVector3 p = point - corners[0];
    // Solves point = corners[0] + u x e1 + v x e2 through the dot products. The hit is thus (1, 0)
    // at corners[1] and (0, 1) at corners[2].
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
    const float denominator = d11 * d22 - d12 * d12;
    if (std::fabs(denominator) > SIMD_EPSILON)
    {
        hit.u = (d22 * p1 - d12 * p2) / denominator;
        hit.v = (d11 * p2 - d12 * p1) / denominator;
    }
    hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_DISTANCE | NX_RAYCAST_MATERIAL |
                NX_RAYCAST_FACE_INDEX | NX_RAYCAST_UV | NX_RAYCAST_FACE_NORMAL;
    return true;
}

NxMaterialIndex HeightFieldShape::ContactMaterial(const btCollisionObjectWrapper* wrapper, int partId, int index) const
{
    uint32_t row = 0, column = 0;
    int triangle = 0;
    // The index can be decoded only when it came from Relabel, which the part identifier shows. In
    // the other cases, such as a wrapper around the whole terrain and not one triangle, the
    // shape's own material is the answer.
    if (wrapper == nullptr || wrapper->getCollisionShape() == btShape.get() || partId != kHeightFieldPart ||
        !Decode(index, row, column, triangle))
        return material;
    return CombinedMaterial(row, column, triangle);
}

float HeightFieldShape::getHeightAtShapePoint(float x, float z) const
{
    const float rows = float(field->getNbRows() - 1), columns = float(field->getNbColumns() - 1);
    const float fx = x / rowScale, fz = z / columnScale;
    // Written as a negated test so that a coordinate that is not a number is refused too. Outside
    // the grid the answer is 0, which cannot be told from ground at that height.
    if (!(fx >= 0.0f && fz >= 0.0f && fx <= rows && fz <= columns))
        return 0.0f;
    // The far edge belongs to the last cell: with 5 rows at scale 2, x = 8 gives fx = 4, r = 3 and
    // tx = 1 instead of a cell beyond the samples.
    const uint32_t r = uint32_t(std::min(std::floor(fx), rows - 1.0f));
    const uint32_t c = uint32_t(std::min(std::floor(fz), columns - 1.0f));
    const float tx = fx - float(r), tz = fz - float(c);
    auto h = [&](uint32_t i, uint32_t j) { return float(NxHeightFieldSample::Height(field->getSample(i, j))); };
    const float h00 = h(r, c), h11 = h(r + 1, c + 1);
    float height;
    // The same split as in Locate. On the diagonal both formulas give h00 + tx x (h11 - h00), so
    // the surface has no step there.
    if (tx > tz)
    {
        const float h10 = h(r + 1, c);
        // Walks along the row direction first, then along the column: with h00 = 0, h10 = 10, h11
        // = 30, tx = 0.75 and tz = 0.25 this is 7.5 + 5 = 12.5, still unscaled.
        height = h00 + tx * (h10 - h00) + tz * (h11 - h10);
    }
    else
    {
        const float h01 = h(r, c + 1);
        height = h00 + tx * (h11 - h01) + tz * (h01 - h00);
    }
    return height * heightScale;
}

// ---- The field ----

HeightField::~HeightField()
{
    // Keeps a shape that outlives the field from calling RemoveUser on it in its destructor.
    for (HeightFieldShape* shape : m_Users)
        shape->field = nullptr;
}

void HeightField::Load(const NxHeightFieldDesc& desc)
{
    m_Rows = desc.nbRows;
    m_Columns = desc.nbColumns;
    m_VerticalExtent = desc.verticalExtent;
    m_Thickness = desc.thickness;
    m_ConvexEdgeThreshold = desc.convexEdgeThreshold;
    m_Flags = desc.flags;
    // Cleared because NoteMaterials can add bits but not take them away.
    m_LowMaterials[0] = m_LowMaterials[1] = 0;
    const size_t count = size_t(m_Rows) * m_Columns;
    m_Samples.resize(count);
    m_Heights.resize(count);
    const uint8_t* source = static_cast<const uint8_t*>(desc.samples);
    // Started at the opposite ends of the 16-bit range, so the first sample sets both.
    int16_t lowest = 32767, highest = -32768;
    for (size_t row = 0; row < m_Rows; ++row)
        for (size_t column = 0; column < m_Columns; ++column)
        {
            uint32_t word = 0;
            std::memcpy(&word, source + (row * m_Columns + column) * desc.sampleStride, sizeof(word));
            m_Samples[row * m_Columns + column] = word;
            const int16_t height = NxHeightFieldSample::Height(word);
            // Samples are kept row by row, but Bullet's x runs fastest and stands for the row, so
            // the heights are stored transposed. With 3 rows, row 2 of column 1 lands at 1 x 3 + 2
            // = 5.
            m_Heights[column * m_Rows + row] = height;
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
            NoteMaterials(word);
        }
    m_MinHeight = lowest;
    m_MaxHeight = highest;
}

void HeightField::NoteMaterials(uint32_t word)
{
    // One bit for each of the 128 seven-bit indices, spread over two words: index 70 sets bit 6 of
    // word 1.
    for (uint32_t low : {NxHeightFieldSample::MaterialIndex0(word), NxHeightFieldSample::MaterialIndex1(word)})
        m_LowMaterials[low >> 6] |= uint64_t(1) << (low & 63);
}

bool HeightField::loadFromDesc(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxHeightField::loadFromDesc: height field descriptor invalid");
        return false;
    }
    Load(desc);
    // Load may move the heights and change size and range, all of which the users' terrains were
    // built from, so they are rebuilt even when the new field looks alike.
    TellUsers();
    return true;
}

void HeightField::saveToDesc(NxHeightFieldDesc& desc) const
{
    desc.nbRows = m_Rows;
    desc.nbColumns = m_Columns;
    desc.format = NX_HF_S16_TM;
    desc.sampleStride = 4;
    // Points into the field's own storage, packed at 4 bytes a sample. It goes stale when the
    // field is destroyed or a later load moves the samples.
    desc.samples = m_Samples.data();
    desc.verticalExtent = m_VerticalExtent;
    desc.thickness = m_Thickness;
    desc.convexEdgeThreshold = m_ConvexEdgeThreshold;
    desc.flags = m_Flags;
}

bool HeightField::updateSamples(uint32_t startRow, uint32_t startColumn, uint32_t rowCount, uint32_t columnCount,
                                uint32_t rowStride, const void* samples)
{
    // The sums are taken in 64 bits: a start of 4294967295 plus a count of 2 would wrap to 1 and
    // pass. The stride is in bytes, so 5 columns need at least 20. An empty rectangle may come
    // without samples.
    if (uint64_t(startRow) + rowCount > m_Rows || uint64_t(startColumn) + columnCount > m_Columns ||
        uint64_t(rowStride) < uint64_t(columnCount) * 4 || (samples == nullptr && rowCount != 0 && columnCount != 0))
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxHeightField::updateSamples: the rectangle does not lie inside the height field");
        return false;
    }
    const uint8_t* source = static_cast<const uint8_t*>(samples);
    bool widened = false;
    for (size_t i = 0; i < rowCount; ++i)
        for (size_t j = 0; j < columnCount; ++j)
        {
            uint32_t word = 0;
            std::memcpy(&word, source + i * rowStride + j * 4, sizeof(word));
            const size_t row = startRow + i, column = startColumn + j;
            m_Samples[row * m_Columns + column] = word;
            const int16_t height = NxHeightFieldSample::Height(word);
            // Both copies must be written together: m_Samples serves materials, corners and height
            // queries, m_Heights what Bullet reads.
            m_Heights[column * m_Rows + row] = height;
            // The range grows here but does not shrink: with -10 to 20, a height of 25 makes it
            // -10 to 25, and overwriting that 25 later leaves it so. Load is what measures it
            // afresh.
            if (height < m_MinHeight || height > m_MaxHeight)
            {
                m_MinHeight = std::min(m_MinHeight, height);
                m_MaxHeight = std::max(m_MaxHeight, height);
                widened = true;
            }
            NoteMaterials(word);
        }
    // Bullet reads the heights where they lie; only a wider range moves its box.
    if (widened)
        TellUsers();
    return true;
}

void HeightField::RemoveUser(HeightFieldShape* shape)
{
    // A shape that is not in the list changes nothing.
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), shape), m_Users.end());
}

void HeightField::TellUsers()
{
    // The loop runs over the list itself, so nothing reached from FieldChanged may add or remove a
    // user.
    for (HeightFieldShape* shape : m_Users)
        shape->FieldChanged();
}

ShapeState* CreateHeightFieldShapeState(const NxHeightFieldShapeDesc& desc, Actor& actor)
{
    HeightFieldShape* shape = new HeightFieldShape();
    shape->self = shape;
    shape->actor = &actor;
    shape->ApplyCommon(desc);
    shape->field = static_cast<HeightField*>(desc.heightField);
    shape->heightScale = desc.heightScale;
    shape->rowScale = desc.rowScale;
    shape->columnScale = desc.columnScale;
    shape->materialIndexHighBits = desc.materialIndexHighBits;
    shape->holeMaterial = desc.holeMaterial;
    shape->meshFlags = desc.meshFlags;
    // Joins the users once the field pointer is set, which the destructor needs to leave the list
    // again. BuildGeometry comes last because it reads the field and scales filled in above.
    shape->field->AddUser(shape);
    shape->BuildGeometry();
    return shape;
}

// Unchecked: right only for an interface pointer that really belongs to a HeightFieldShape.
ShapeState* HeightFieldShapeStateOf(NxHeightFieldShape* shape) { return static_cast<HeightFieldShape*>(shape); }
}
