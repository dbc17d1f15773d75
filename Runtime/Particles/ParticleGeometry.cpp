// Particle geometry: the per-draw constants, the four quad generators and the
// mesh-particle vertex writers.
#include "Runtime/Particles/ParticleGeometry.h"

#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// Lengths at or below 1e-5 give the zero vector instead of a division by almost nothing, so
// degenerate axes collapse the quad rather than spread NaN into its vertices.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The uv rectangle of a sheet frame: columns left to right, rows from the top.
struct TileRect
{
    float u0, u1, v0, v1;
};

TileRect FrameRect(const ParticleGeometryParams& params, uint32_t frame)
{
    const uint32_t columns = uint32_t(params.tilesX);
    const float col = float(frame % columns);
    const float row = float(frame / columns);
    TileRect r;
    r.u0 = col * params.invTilesX;
    r.u1 = r.u0 + params.invTilesX;
    r.v0 = (1.0f - params.invTilesY) - row * params.invTilesY;
    r.v1 = r.v0 + params.invTilesY;
    return r;
}

// The four corners of one particle: positions, view-space corner directions and
// the shared colour and tiles.
struct QuadCorners
{
    Vector3f corner[4];
    // Not always unit vectors: the billboard directions have length sqrt(2), which
    // cornerNormalWeight makes up for.
    Vector3f direction[4];
};

void WriteQuad(const ParticleGeometryParams& params, const Matrix4x4f& invView, const QuadCorners& quad, ColorRGBA32 color,
               const TileRect& tile, const TileRect& next, float blend, ParticleVertex* out)
{
    // Corners run top left, top right, bottom right, bottom left in texture space. Each generator
    // must fill its corners in this order or the image comes out turned or mirrored.
    const float u[4] = {tile.u0, tile.u1, tile.u1, tile.u0};
    const float v[4] = {tile.v1, tile.v1, tile.v0, tile.v0};
    const float un[4] = {next.u0, next.u1, next.u1, next.u0};
    const float vn[4] = {next.v1, next.v1, next.v0, next.v0};
    for (int c = 0; c < 4; ++c)
    {
        ParticleVertex& vertex = out[c];
        vertex.position = quad.corner[c];
        // flatNormal is added as it stands, while the corner direction is in view space and is
        // rotated by the inverse view first.
        vertex.normal = params.flatNormal + params.cornerNormalWeight * invView.MultiplyVector3(quad.direction[c]);
        vertex.color = color;
        vertex.uv = Vector2f(u[c], v[c]);
        vertex.tangent = Vector4f(un[c], vn[c], blend, 0.0f);
    }
}

// The current and next tiles of a particle and the blend between them. A sheet
// position of 1 keeps to the last frame rather than one past the sheet.
void SheetTiles(const ParticleGeometryParams& params, const ParticleRenderArrays& arrays, size_t i, TileRect& tile,
                TileRect& next, float& blend)
{
    // Without a sheet the whole texture is both the current and the next tile, and sheetIndices,
    // which may be null then, is not read.
    if (!params.usesSheet)
    {
        tile = next = TileRect{0.0f, 1.0f, 0.0f, 1.0f};
        blend = 0.0f;
        return;
    }
    // The whole part picks the frame and the fraction is the blend: position 0.3 on a 4x2 sheet
    // gives 2.4, so frame 2 blends 0.4 of the way to frame 3.
    const float f = arrays.sheetIndices[i] * params.frameCount;
    const uint32_t frames = uint32_t(params.tilesX) * uint32_t(params.tilesY);
    // The float is bounded before the cast because converting an out-of-range value to uint32_t is
    // undefined. 4294967040 is the largest float below 2^32, and NaN fails the first test and
    // becomes 0.
    uint32_t frame = f > 0.0f ? (f < 4294967040.0f ? uint32_t(f) : 4294967040u) : 0u;
    blend = f - float(frame);
    uint32_t nextFrame = frame + 1;
    if (frame >= frames)
    {
        frame = nextFrame = frames - 1;
        blend = 0.0f;
    }
    tile = FrameRect(params, frame);
    next = FrameRect(params, nextFrame);
}
}

void ComputeGeometryParams(ParticleGeometryParams& params, const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                           const Camera& camera, const Matrix4x4f& viewMatrix, bool sheetPresent)
{
    params.viewMatrix = viewMatrix;
    // Rotated into view space so that the stretched mode can subtract it from particle velocities
    // already in that space.
    params.cameraVelocity = viewMatrix.MultiplyVector3(camera.GetVelocity());
    params.renderer = &renderer;
    for (int k = 0; k < ParticleSystemRenderer::kMaxMeshes; ++k)
    {
        // The index pointers are borrowed from the renderer's cached lists and last only as long
        // as those stay unchanged. The params arrays have four entries, so kMaxMeshes must not
        // exceed that.
        const bool present = renderer.GetCachedMesh(k) != nullptr;
        params.meshIndices[k] = present ? renderer.GetCachedMeshIndices(k).data() : nullptr;
        params.meshIndexCounts[k] = present ? int(renderer.GetCachedMeshIndices(k).size()) : 0;
    }
    system.GetNumTiles(params.tilesX, params.tilesY);
    // The product is taken in 64 bits so that large tile counts cannot overflow int before the
    // conversion to float.
    params.frameCount = float(int64_t(params.tilesX) * params.tilesY);
    params.invTilesX = 1.0f / float(params.tilesX);
    params.invTilesY = 1.0f / float(params.tilesY);

    const Rectf rect = camera.GetPixelRect();
    const float farClip = camera.GetFar();
    const Vector3f left = camera.ScreenToWorldPoint(Vector3f(rect.x, rect.y, farClip));
    const Vector3f right = camera.ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, farClip));
    // World width of the view at the far plane, the measure from which the largest particle size
    // is derived.
    const float W = Magnitude(right - left);
    if (camera.GetOrthographic())
    {
        // An orthographic view is equally wide at every depth, so the limit is a constant.
        params.sizeLimitSlope = 0.0f;
        params.sizeLimitOffset = W * renderer.GetMaxParticleSize();
    }
    else
    {
        // A perspective view widens in proportion to depth, and view-space z is negative in front
        // of the camera, hence the minus sign. With W 200, far 100 and a maximum of 0.5 the slope
        // is -1: at z = -10 the view is 20 wide and the limit is 10.
        params.sizeLimitSlope = -(W * renderer.GetMaxParticleSize()) / farClip;
        params.sizeLimitOffset = 0.0f;
    }

    const int mode = renderer.GetRenderMode();
    Vector3f X(-1.0f, 0.0f, 0.0f), Y(0.0f, 0.0f, 1.0f);
    if (mode == kParticleRenderVertical)
    {
        // X keeps a y of 0 and Y is world up, so vertical quads stand upright and turn only about
        // the vertical axis. If c.x and c.z both vanish, X becomes zero and the quad loses its
        // width.
        const Vector3f c = viewMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        X = NormalizeOrZero(Vector3f(c.z, 0.0f, -c.x));
        Y = Vector3f(0.0f, 1.0f, 0.0f);
    }
    params.axisX = viewMatrix.MultiplyVector3(X);
    params.axisY = viewMatrix.MultiplyVector3(Y);
    params.usesSheet = sheetPresent;

    // The setting becomes an angle, 0 to 90 degrees for 0 to 1. Its cosine weights the corner
    // directions and its sine the flat normal, so 0 gives rounded shading and 1 gives flat
    // shading.
    const float a = renderer.GetNormalDirection() * 90.0f * 0.017453292f;
    Vector3f n0(0.0f, 0.0f, 1.0f);
    if (mode == kParticleRenderHorizontal || mode == kParticleRenderVertical)
        n0 = viewMatrix.MultiplyVector3(NormalizeOrZero(Cross(params.axisX, params.axisY)));
    Matrix4x4f invView;
    InvertAffineMatrix4x4(viewMatrix, invView);
    // The factor 0.7071 cancels the sqrt(2) length of billboard directions. A setting of 0.5 is 45
    // degrees, so a billboard gets a weight of 0.5 and other modes get 0.7071.
    params.cornerNormalWeight = (mode == kParticleRenderBillboard ? 0.70710677f : 1.0f) * std::cos(a);
    params.flatNormal = std::sin(a) * invView.MultiplyVector3(n0);
}

void GenerateParticleGeometry(const ParticleGeometryParams& params, const ParticleSystemRenderer& renderer,
                              const Matrix4x4f& modelView, const Matrix4x4f& invView, const ParticleSystemParticles& ps,
                              const ParticleRenderArrays& arrays, ParticleVertex* dest, size_t first, size_t count,
                              int renderMode)
{
    if (renderMode < kParticleRenderBillboard || renderMode > kParticleRenderVertical)
        return;
    const float cameraVelocityScale = renderer.GetCameraVelocityScale();
    const float velocityScale = renderer.GetVelocityScale();
    const float lengthScale = renderer.GetLengthScale();
    for (size_t n = 0; n < count; ++n, dest += 4)
    {
        // Particle data and render arrays share this index, so a sort has to move both together.
        // dest needs room for four vertices per particle.
        const size_t i = first + n;
        const Vector3f P = modelView.MultiplyPoint3(ps.position[i]);
        const float size0 = arrays.sizes[i];
        // The limit is linear in view-space z, which lets one expression serve both projections.
        const float limit = params.sizeLimitSlope * P.z + params.sizeLimitOffset;
        const float size = limit < size0 ? limit : size0;
        const float h = size * 0.5f;
        TileRect tile, next;
        float blend;
        SheetTiles(params, arrays, i, tile, next, blend);
        QuadCorners quad;
        if (renderMode == kParticleRenderBillboard)
        {
            const float r = ps.rotation[i];
            const float s = std::sin(r), c = std::cos(r);
            // These are the corners (-1, 1) and (1, 1) turned clockwise by r; the other two are
            // their negatives. At r = 0 the quad is axis-aligned with sides equal to size.
            const Vector3f d0(s - c, s + c, 0.0f), d1(s + c, c - s, 0.0f);
            quad.direction[0] = d0;
            quad.direction[1] = d1;
            quad.direction[2] = -d0;
            quad.direction[3] = -d1;
            quad.corner[0] = P + h * d0;
            quad.corner[1] = P + h * d1;
            quad.corner[2] = P - h * d0;
            quad.corner[3] = P - h * d1;
        }
        else if (renderMode == kParticleRenderStretched)
        {
            const Vector3f vel = modelView.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]);
            const Vector3f rel = vel - cameraVelocityScale * params.cameraVelocity;
            const float relSqr = SqrMagnitude(rel);
            Vector3f T = P, side(1.0f, 0.0f, 0.0f);
            // A particle almost at rest relative to the scaled camera motion has no direction to
            // stretch along. T then stays at P and the quad has no area.
            if (relSqr > 1e-5f)
            {
                // The tail length is velocityScale times the speed plus lengthScale times the
                // size. Speed 4, scales 0.1 and 2 and size 0.5 give k = 0.35 and a tail of 1.4.
                // The unclamped size0 is used, so the size limit narrows the quad without
                // shortening it.
                const float k = velocityScale + lengthScale * size0 / std::sqrt(relSqr);
                T = P - rel * k;
                // The x and y of T cross P: perpendicular to the plane through the eye, which is
                // the view-space origin, and both ends. When the tail lies on the line to the eye
                // this is zero and the quad collapses.
                const float sx = P.z * T.y - P.y * T.z;
                const float sy = P.x * T.z - P.z * T.x;
                const float length = std::sqrt(sx * sx + sy * sy);
                side = length > 0.0f ? Vector3f(sx / length, sy / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
            }
            quad.direction[0] = quad.direction[1] = side;
            quad.direction[2] = quad.direction[3] = -side;
            quad.corner[0] = P + h * side;
            quad.corner[1] = T + h * side;
            quad.corner[2] = T - h * side;
            quad.corner[3] = P - h * side;
        }
        else
        {
            // The added 45 degrees puts corner 0 between axisX and axisY at zero rotation. With
            // unit axes the corners lie h from the centre, so size measures the diagonal here
            // rather than the side.
            const float angle = ps.rotation[i] + 0.7853982f;
            const float S = std::sin(angle), C = std::cos(angle);
            const Vector3f e2 = C * params.axisX + S * params.axisY;
            const Vector3f e1 = C * params.axisY - S * params.axisX;
            quad.direction[0] = e2;
            quad.direction[1] = e1;
            quad.direction[2] = -e2;
            quad.direction[3] = -e1;
            quad.corner[0] = P + h * e2;
            quad.corner[1] = P + h * e1;
            quad.corner[2] = P - h * e2;
            quad.corner[3] = P - h * e1;
        }
        WriteQuad(params, invView, quad, arrays.colors[i], tile, next, blend, dest);
    }
}

void ComputeMeshParticleMatrices(const ParticleSystemParticles& ps, const ParticleRenderArrays& arrays, size_t i,
                                 Matrix4x4f& rotation, Matrix4x4f& scaled)
{
    Vector3f axis = ps.axisOfRotation[i];
    const float length = Magnitude(axis);
    // Particles without a usable axis spin about Y, which keeps the quaternion at unit length.
    axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
    const float half = ps.rotation[i] * 0.5f;
    const float s = std::sin(half);
    rotation.SetTR(ps.position[i], Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half)));
    scaled = rotation;
    const float size = arrays.sizes[i];
    // Elements 0 to 11 are the three basis columns. The translation from 12 on is left alone, as
    // scaling it would move the particle.
    for (int e = 0; e < 12; ++e)
        scaled.m_Data[e] *= size;
}

// Position, colour and uv take 12 + 4 + 8 = 24 bytes; a normal adds 12 and a tangent 16. These
// sizes must match what WriteMeshParticleVertices emits.
int MeshParticleVertexStride(int normalTangentMask) { return normalTangentMask == 34 ? 52 : (normalTangentMask == 2 ? 36 : 24); }

bool WriteMeshParticleVertices(const MeshParticleSource& mesh, ColorRGBA32 color, const Matrix4x4f& scaled,
                               const Matrix4x4f& rotation, int normalTangentMask, uint8_t*& dest)
{
    // Rejected before anything is written, so dest is unchanged on failure.
    if (normalTangentMask != 0 && normalTangentMask != 2 && normalTangentMask != 34)
        return false;
    const bool normals = normalTangentMask != 0;
    const bool tangents = normalTangentMask == 34;
    float* out = reinterpret_cast<float*>(dest);
    for (int j = 0; j < mesh.vertexCount; ++j)
    {
        const Vector3f p = scaled.MultiplyPoint3(mesh.positions[size_t(j)]);
        *out++ = p.x;
        *out++ = p.y;
        *out++ = p.z;
        if (normals)
        {
            // The unscaled matrix keeps the normal's length independent of the particle size.
            const Vector3f n = rotation.MultiplyVector3(mesh.normals[size_t(j)]);
            *out++ = n.x;
            *out++ = n.y;
            *out++ = n.z;
        }
        const ColorRGBA32 m = mesh.colors[size_t(j)];
        // Adding 1 to the mesh channel lets a shift replace the division by 255: 255 leaves the
        // particle colour unchanged, 0 gives 0, and 255 with 128 gives 128.
        const ColorRGBA32 c(uint8_t((color.r * (m.r + 1)) >> 8), uint8_t((color.g * (m.g + 1)) >> 8),
                            uint8_t((color.b * (m.b + 1)) >> 8), uint8_t((color.a * (m.a + 1)) >> 8));
        // The four colour bytes are copied as raw bits and fill exactly one float slot.
        std::memcpy(out++, &c, 4);
        const Vector2f& uv = mesh.uvs[size_t(j)];
        *out++ = uv.x;
        *out++ = uv.y;
        if (tangents)
        {
            const Vector4f& t = mesh.tangents[size_t(j)];
            // Only xyz is a direction; w is copied through unrotated.
            const Vector3f tr = rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            *out++ = tr.x;
            *out++ = tr.y;
            *out++ = tr.z;
            *out++ = t.w;
        }
    }
    dest = reinterpret_cast<uint8_t*>(out);
    return true;
}
