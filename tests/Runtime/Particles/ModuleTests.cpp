// The modules against values worked out by hand: shapes and their procedural
// boxes, mesh sampling, velocity, force, wind and the speed limit, the colour,
// size and rotation modules, the texture sheet and the raycast budget.
#include <gtest/gtest.h>

#include <cmath>
#include "Runtime/Camera/WindZone.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"

namespace
{
// A quarter turn: EulerToQuaternion takes its angles in radians.
const float kHalfPi = 1.57079637f;

// One particle of the buffer: the velocity, the animated velocity, age 0.
void OneParticle(ParticleSystemParticles& ps, const Vector3f& velocity, const Vector3f& animated = Vector3f(0, 0, 0),
                 float lifetime = 1.0f)
{
    // The count comes first, so that the arrays have an element 0 to write to. All fields used by
    // these tests are set again, so a buffer can be reused from case to case.
    ps.SetCount(1);
    ps.position[0] = Vector3f(0, 0, 0);
    ps.velocity[0] = velocity;
    ps.animatedVelocity[0] = animated;
    // This is the life that remains, measured against a start lifetime of 1: 0.25 left means an
    // age of 0.75.
    ps.lifetime[0] = lifetime;
    ps.startLifetime[0] = 1.0f;
    // A fixed seed makes the per-particle random draws the same on each run.
    ps.randomSeed[0] = 99;
    ps.size[0] = 1.0f;
    ps.rotation[0] = 0.0f;
    ps.color[0] = ColorRGBA32(255, 255, 255, 255);
}

// The tolerance is absolute and applies to each component. Floats near 40 are about 4e-6 apart, so
// larger values need a wider tolerance than the default.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A curve from value a at 0 to b at 1 with the straight line's slopes.
AnimationCurve Line(float a, float b)
{
    Keyframe keys[2] = {Keyframe(0.0f, a), Keyframe(1.0f, b)};
    // The keys are one unit of time apart, so the slope is simply b - a, and the cubic between
    // them reduces to a + (b - a) * t. With a equal to b the curve is constant.
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = b - a;
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}
}

TEST(ShapeModule, TheBoxesAParticleOfAProceduralSystemStaysIn)
{
    ShapeModule shape;
    shape.type = kShapeBox;
    shape.boxX = 2.0f;
    shape.boxY = 4.0f;
    shape.boxZ = 6.0f;
    // Both corners start at 9 so that a call which only extends the box it is given, or skips a
    // component, fails.
    Vector3f lo(9, 9, 9), hi(9, 9, 9);
    // Half sizes are 1, 2 and 3. A box emits along +z, so travel of 0 to 10 moves only the upper
    // z, to 3 + 10 = 13, and the lower z stays at -3.
    shape.CalculateProceduralBounds(lo, hi, Vector3f(1, 1, 1), 0.0f, 10.0f);
    ExpectVector(lo, Vector3f(-1, -2, -3));
    ExpectVector(hi, Vector3f(1, 2, 13));

    // A sphere of radius 2, scaled by 3 along y, moving 5 to 10 units either way.
    shape.type = kShapeSphere;
    shape.radius = 2.0f;
    // A sphere emits in all directions, so the larger distance counts on both sides: 2 + 10 = 12
    // along x and z, and 2 * 3 + 10 = 16 along y. The scale applies to the radius and not to the
    // travel.
    shape.CalculateProceduralBounds(lo, hi, Vector3f(1, 3, 1), 5.0f, 10.0f);
    ExpectVector(lo, Vector3f(-12, -16, -12));
    ExpectVector(hi, Vector3f(12, 16, 12));
}

TEST(ShapeModule, ClampsAfterARead)
{
    ShapeModule shape;
    // A type past the last goes to the last, and a negative placement to the first. A radius of 0
    // is raised to 0.01, while a box side may be 0 and is only kept from being negative.
    shape.type = 12;
    shape.placementMode = -1;
    shape.radius = 0.0f;
    shape.angle = 120.0f;
    shape.boxX = -3.0f;
    shape.CheckConsistency();
    EXPECT_EQ(shape.type, kShapeConeVolumeShell);
    EXPECT_EQ(shape.placementMode, kPlacementVertex);
    EXPECT_EQ(shape.radius, 0.01f);
    EXPECT_EQ(shape.angle, 90.0f);
    EXPECT_EQ(shape.boxX, 0.0f);
}

TEST_F(ParticleTest, ShapesPlaceAndAimTheirParticles)
{
    ParticleSystem& system = MakeSystem("Shapes", 3);
    // With emission off, the buffer holds just what the Emit calls below put there.
    system.m_EmissionModule.enabled = false;
    ShapeModule& shape = system.m_ShapeModule;
    // A reference to the live buffer: it shows the result of each later Clear and Emit without
    // being fetched again.
    const ParticleSystemParticles& ps = system.GetParticleData();

    shape.type = kShapeCone;
    // Angle 0 turns the cone into a tube, so the directions do not spread while the positions
    // still fill the disc.
    shape.angle = 0.0f;
    shape.radius = 2.0f;
    PlayFromSeed(system);
    system.Emit(50);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        // Straight along +z from anywhere on the base disc.
        EXPECT_NEAR(ps.velocity[i].x, 0.0f, 1e-6f);
        EXPECT_NEAR(ps.velocity[i].y, 0.0f, 1e-6f);
        EXPECT_LE(std::hypot(ps.position[i].x, ps.position[i].y), 2.0f + 1e-5f);
        EXPECT_EQ(ps.position[i].z, 0.0f);
    }

    // The loops check the whole buffer, so the particles of the previous shape have to go first.
    // The radius of 2 carries over from the cone to the hemisphere.
    system.Clear(true);
    shape.type = kShapeHemisphere;
    system.Emit(50);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        EXPECT_GE(ps.position[i].z, 0.0f);
        EXPECT_GE(ps.velocity[i].z, 0.0f);
        EXPECT_LE(Magnitude(ps.position[i]), 2.0f + 1e-5f);
    }

    system.Clear(true);
    shape.type = kShapeBox;
    // A side of 0 flattens the box, and x has to be exactly 0. A side of 2 along y reaches 1
    // either way from the centre.
    shape.boxX = 0.0f;
    shape.boxY = 2.0f;
    system.Emit(50);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        EXPECT_EQ(ps.position[i].x, 0.0f);
        EXPECT_LE(std::fabs(ps.position[i].y), 1.0f);
        ExpectVector(ps.velocity[i], Vector3f(0, 0, 1));
    }
}

TEST_F(ParticleTest, MeshShapesSampleTheirVerticesAndEdges)
{
    // One triangle; vertex 2 is at the top.
    Mesh* mesh = NewMesh();
    // A right triangle with two sides of length 2, so its area is 2 * 2 / 2 = 2, which the total
    // area below must match.
    BuildMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0)}, {{0, 1, 2}});
    m_Made.push_back(mesh->GetInstanceID());
    ParticleSystem& system = MakeSystem("MeshShape", 5);
    system.m_EmissionModule.enabled = false;
    ShapeModule& shape = system.m_ShapeModule;
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    // Awake runs after the mesh is assigned, because the triangle list and the total area checked
    // next come from that mesh.
    system.AwakeFromLoad(kActivateAwakeFromLoad);
    ASSERT_EQ(shape.GetMeshTriangles().size(), 1u);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 2.0f);
    system.Stop();
    system.Clear(true);
    PlayFromSeed(system);
    const ParticleSystemParticles& ps = system.GetParticleData();

    shape.placementMode = kPlacementVertex;
    system.Emit(30);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        const Vector3f& p = ps.position[i];
        // Compared exactly: a vertex placement returns a mesh vertex and does not interpolate.
        EXPECT_TRUE(p == Vector3f(0, 0, 0) || p == Vector3f(2, 0, 0) || p == Vector3f(0, 2, 0)) << i;
        // Without vertex colours the particle colour is kept ((x * 256) >> 8).
        EXPECT_EQ(ps.color[i], ColorRGBA32(255, 255, 255, 255));
    }

    system.Clear(true);
    shape.placementMode = kPlacementEdge;
    system.Emit(60);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        // Only the edges that end in vertex 2: x = 0, or x + y = 2.
        const Vector3f& p = ps.position[i];
        // A point on the bottom edge, such as (1, 0), meets neither condition: its x is not 0 and
        // its x + y is 1.
        EXPECT_TRUE(std::fabs(p.x) < 1e-5f || std::fabs(p.x + p.y - 2.0f) < 1e-5f) << p.x << " " << p.y;
    }

    system.Clear(true);
    shape.placementMode = kPlacementTriangle;
    system.Emit(60);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        const Vector3f& p = ps.position[i];
        // Inside the triangle both coordinates are at least 0 and their sum is at most 2. The
        // small margins allow for rounding in the interpolation.
        EXPECT_GE(p.x, -1e-6f);
        EXPECT_GE(p.y, -1e-6f);
        EXPECT_LE(p.x + p.y, 2.0f + 1e-5f);
    }

    // A deleted mesh stops the mesh emission: particles stay at the emitter.
    DestroyObject(mesh);
    // The shape must notice that its mesh is gone and not hand out the old pointer.
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    system.Clear(true);
    system.Emit(3);
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
        ExpectVector(ps.position[i], Vector3f(0, 0, 0));
}

TEST(VelocityModules, VelocityInLocalSpaceOfAWorldSpaceSystem)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    ParticleSystemParticles ps;
    OneParticle(ps, Vector3f(0, 0, 0));
    VelocityModule velocity;
    velocity.x.scalar = 1.0f;
    velocity.y.scalar = 2.0f;
    velocity.z.scalar = 3.0f;
    // The last two arguments are the range of particles to update, from 0 up to but not including
    // 1. With the default settings the velocity is taken over without a rotation.
    velocity.Update(settings, state, ps, 0, 1);
    EXPECT_EQ(ps.animatedVelocity[0], Vector3f(1, 2, 3));

    settings.moveWithTransform = false;
    // The module's velocity is in local space, so for a world space system it is turned by the
    // transform. A quarter turn about y takes +x to -z, and the translation (5, 6, 7) must not
    // appear in the result, since a velocity is a direction.
    state.localToWorld.SetTR(Vector3f(5, 6, 7), EulerToQuaternion(Vector3f(0, kHalfPi, 0)));
    velocity.y.scalar = 0.0f;
    velocity.z.scalar = 0.0f;
    // Cleared so that nothing of the first call's (1, 2, 3) can reach the second result.
    ps.animatedVelocity[0] = Vector3f(0, 0, 0);
    velocity.Update(settings, state, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(0, 0, -1));
}

TEST(VelocityModules, ForceIntegratesAndRandomizesPerFrame)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    ParticleSystemParticles ps;
    OneParticle(ps, Vector3f(1, 0, 0));
    ForceModule force;
    force.x.scalar = 0.0f;
    force.y.scalar = -10.0f;
    force.z.scalar = 0.0f;
    // Force times the step is added to the velocity: -10 * 0.5 = -5 along y, while the x speed of
    // 1 stays as it was.
    force.Update(settings, state, ps, 0, 1, 0.5f);
    ExpectVector(ps.velocity[0], Vector3f(1, -5, 0));

    // Two modules made alike give the same sequence; a particle's force changes per step.
    ForceModule a, b;
    for (ForceModule* f : {&a, &b})
    {
        f->randomizePerFrame = true;
        for (MinMaxCurve* c : {&f->x, &f->y, &f->z})
        {
            // Two scalars read the first key of each curve, so each axis draws its force between
            // -1 and 1.
            c->minMaxState = kMinMaxTwoScalars;
            c->minCurve = Line(-1.0f, -1.0f);
            c->maxCurve = Line(1.0f, 1.0f);
        }
    }
    // Each module gets its own buffer. Both particles have the same seed and start at rest, so a
    // difference could only come from the modules' random sequences.
    ParticleSystemParticles pa, pb;
    OneParticle(pa, Vector3f(0, 0, 0));
    OneParticle(pb, Vector3f(0, 0, 0));
    a.Update(settings, state, pa, 0, 1, 1.0f);
    b.Update(settings, state, pb, 0, 1, 1.0f);
    EXPECT_EQ(pa.velocity[0], pb.velocity[0]);
    const Vector3f first = pa.velocity[0];
    a.Update(settings, state, pa, 0, 1, 1.0f);
    // The velocity adds up over the steps, so subtracting the first result leaves the second
    // step's force, which must be a new draw. The step of 1 makes force and change of velocity
    // equal.
    EXPECT_NE(pa.velocity[0] - first, first);
}

TEST(VelocityModules, TheSpeedLimitDampsTheExcess)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    ParticleSystemParticles ps;
    ClampVelocityModule clamp;
    clamp.magnitude.scalar = 2.0f;
    clamp.dampen = 1.0f;
    // The limit applies to the total velocity, (2.5 + 0.5, 4, 0), which has speed 5. Cut to 2 it
    // is (1.2, 1.6, 0). Only the particle's own velocity is written, so the animated 0.5 is taken
    // off again and x ends at 0.7.
    OneParticle(ps, Vector3f(2.5f, 4, 0), Vector3f(0.5f, 0, 0));
    clamp.Update(settings, state, ps, 0, 1);
    ExpectVector(ps.velocity[0], Vector3f(1.2f - 0.5f, 1.6f, 0), 1e-6f);
    EXPECT_NEAR(Magnitude(ps.velocity[0] + ps.animatedVelocity[0]), 2.0f, 1e-6f);

    // A total speed of 1e-5 or less ends at rest.
    OneParticle(ps, Vector3f(-0.25f, 0, 0), Vector3f(0.25f, 0, 0));
    clamp.Update(settings, state, ps, 0, 1);
    // At rest refers to the total: the own velocity has to cancel the animated 0.25 and is
    // therefore -0.25 and not 0. No direction can be derived from a speed of 0.
    ExpectVector(ps.velocity[0], Vector3f(-0.25f, 0, 0));

    // With a dampen of 0 none of the excess is removed, so a speed of 50 passes a limit of 2
    // unchanged.
    clamp.dampen = 0.0f;
    OneParticle(ps, Vector3f(30, 40, 0));
    clamp.Update(settings, state, ps, 0, 1);
    ExpectVector(ps.velocity[0], Vector3f(30, 40, 0), 1e-5f);

    // Each axis now has its own limit. The excess of 5 over 1 is 4, half of it is removed, and the
    // sign is kept: -5 becomes -3.
    clamp.separateAxis = true;
    clamp.dampen = 0.5f;
    clamp.x.scalar = 1.0f;
    OneParticle(ps, Vector3f(-5, 0, 0));
    clamp.Update(settings, state, ps, 0, 1);
    ExpectVector(ps.velocity[0], Vector3f(-3, 0, 0));

    // Dampen is a fraction and is held to at most 1. A negative speed limit becomes 0.
    clamp.dampen = 1.5f;
    clamp.magnitude.scalar = -1.0f;
    clamp.CheckConsistency();
    EXPECT_EQ(clamp.dampen, 1.0f);
    EXPECT_EQ(clamp.magnitude.scalar, 0.0f);
}

TEST_F(ParticleTest, WindZonesPushWithTheirStrength)
{
    GameObject& windObject = MakeGameObject("Wind", {"Transform", "WindZone"});
    WindZone& wind = *static_cast<WindZone*>(windObject.QueryComponentImplementation(kClassWindZone));
    // Without pulses the wind is steady, so the expected push can be written as a plain product.
    wind.SetWindPulseMagnitude(0.0f);
    wind.SetWindMain(2.0f);
    // Scale 2 along the zone's z doubles the push: its direction is not normalised.
    Transform& windTransform = *static_cast<Transform*>(windObject.QueryComponentImplementation(kClassTransform));
    windTransform.SetLocalScale(Vector3f(1, 1, 2));

    ParticleSystem& system = MakeSystem("Blown");
    system.m_EmissionModule.enabled = false;
    system.m_ExternalForcesModule->enabled = true;
    system.m_ExternalForcesModule->multiplier = 0.5f;
    system.Play(true);
    system.EmitParticle(MakeRecord(Vector3f(0, 0, 0)));
    system.UpdateImmediate(0.02f, false);
    // Main strength 2, multiplier 0.5, scale 2 and a step of 0.02 give 0.04 along z.
    ExpectVector(system.GetParticleData().velocity[0], Vector3f(0, 0, 2.0f * 0.5f * 2.0f * 0.02f));

    // A spherical zone pulls towards its centre and fades to nothing at its radius.
    wind.SetMode(kWindZoneSpherical);
    wind.SetRadius(4.0f);
    windTransform.SetLocalScale(Vector3f(1, 1, 1));
    windTransform.SetPosition(Vector3f(2, 0, 0));
    // The first step has already moved the particle and given it speed. Both are reset so that it
    // sits exactly 2 units from the zone's centre.
    system.GetParticleData().velocity[0] = Vector3f(0, 0, 0);
    system.GetParticleData().position[0] = Vector3f(0, 0, 0);
    system.UpdateImmediate(0.02f, false);
    // Distance 2 over radius 4 is 0.5, so 1 - 0.25 = 0.75 of the strength is left. Times 2 * 0.5
    // for strength and multiplier and 0.02 for the step, that is 0.015 towards +x.
    const float f = 2.0f / 4.0f;
    EXPECT_NEAR(system.GetParticleData().velocity[0].x, 1.0f * (1.0f - f * f) * 0.02f, 1e-6f);
    // Out of reach of the system's box: nothing.
    windTransform.SetPosition(Vector3f(50, 0, 0));
    system.GetParticleData().velocity[0] = Vector3f(0, 0, 0);
    system.UpdateImmediate(0.02f, false);
    // Exactly 0 and not merely small: a zone of radius 4 at a distance of 50 must add nothing.
    EXPECT_EQ(system.GetParticleData().velocity[0], Vector3f(0, 0, 0));
}

TEST(ColorSizeRotationModules, ColourBySpeedSamplesTheNormalizedSpeed)
{
    const GradientNEW::ColorKey colours[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    ColorBySpeedModule module;
    module.gradient.maxGradient.SetKeys(colours, 2, alphas, 2);
    module.gradient.minMaxState = kMinMaxGradientGradient;
    module.range = Vector2f(0, 10);
    // Only the first table is used, since a single gradient has no lower one to blend with.
    GradientKeyTable table, unused;
    module.gradient.BuildKeyTables(table, unused);
    const struct
    {
        Vector3f velocity;
        uint32_t t16;
    } cases[] = {{Vector3f(3, 4, 0), 32768}, {Vector3f(0, 20, 0), 65535}, {Vector3f(0, 0, 0), 0}};
    for (const auto& c : cases)
    {
        ParticleSystemParticles ps;
        OneParticle(ps, c.velocity);
        ColorRGBA32 colour(255, 255, 255, 255);
        module.Update(ps, &colour, 0, 1);
        // The module multiplies into the colour already there. Starting from white, the result is
        // the sampled colour itself.
        EXPECT_EQ(colour.GetPacked(), ModulateColor(0xFFFFFFFFu, EvaluateKeyTable(table, c.t16))) << c.t16;
    }
    // A range of no width would mean a division by 0. The colour module widens it by lowering the
    // minimum by 0.001, the rotation module below by raising the maximum by the same amount.
    module.range = Vector2f(2, 2);
    module.CheckConsistency();
    EXPECT_FLOAT_EQ(module.range.x, 1.999f);
    RotationBySpeedModule rotation;
    rotation.range = Vector2f(2, 2);
    rotation.CheckConsistency();
    EXPECT_FLOAT_EQ(rotation.range.y, 2.001f);
}

TEST(ColorSizeRotationModules, SizesClampAtZeroAndRotationAddsSpeed)
{
    ParticleSystemParticles ps;
    OneParticle(ps, Vector3f(0, 0, 0));
    SizeModule size;
    float sizes[1] = {3.0f};
    size.curve.scalar = 2.0f;
    size.Update(ps, sizes, 0, 1);
    // The module multiplies into the size it is given, 3 * 2 = 6, so the next call starts from 6.
    EXPECT_EQ(sizes[0], 6.0f);
    size.curve.scalar = -1.0f;
    size.Update(ps, sizes, 0, 1);
    EXPECT_EQ(sizes[0], 0.0f);
    // A curve of -1 through the general loop: size 0 as well.
    sizes[0] = 3.0f;
    // The size is back at 3 for this case, since the 0 left by the scalar case would stay 0 under
    // any factor. Now a product of -3 has to be cut to 0.
    size.curve.minMaxState = kMinMaxCurve;
    size.curve.scalar = 1.0f;
    size.curve.maxCurve = Line(-1.0f, -1.0f);
    size.Update(ps, sizes, 0, 1);
    EXPECT_EQ(sizes[0], 0.0f);

    RotationModule rotation;
    rotation.curve.scalar = -1.0f;
    rotation.Update(ps, 0, 1);
    // Rotational speeds are an optional array. Until the buffer is told to use them, the module
    // must leave the array empty and write nothing.
    EXPECT_EQ(ps.rotationalSpeed.size(), 0u);
    ps.SetUsesRotationalSpeed();
    rotation.Update(ps, 0, 1);
    EXPECT_EQ(ps.rotationalSpeed[0], -1.0f);
}

TEST(UVModule, SheetPositionsOverTheWholeSheetAndOneRow)
{
    ParticleSystemParticles ps;
    OneParticle(ps, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.25f); // age 0.75
    UVModule uv;
    uv.tilesX = 4;
    uv.tilesY = 2;
    // The result is a position over the whole sheet from 0 to 1 and not a frame number. A constant
    // 0.5 gives the middle, whatever the particle's age.
    uv.frameOverTime.scalar = 0.5f;
    // -1 is outside the valid positions, so an Update that writes nothing is noticed.
    float index = -1.0f;
    uv.Update(ps, &index, 0, 1);
    EXPECT_EQ(index, 0.5f);

    // At age 0.75 two cycles come to 1.5, and only the fraction 0.5 counts.
    uv.cycles = 2.0f;
    uv.frameOverTime.minMaxState = kMinMaxCurve;
    uv.frameOverTime.scalar = 1.0f;
    uv.frameOverTime.maxCurve = Line(0.0f, 1.0f);
    uv.Update(ps, &index, 0, 1);
    EXPECT_NEAR(index, 0.5f, 1e-6f);

    // Single row 2 of a 4 x 4 sheet: positions from 0.5 to 0.75.
    uv.tilesY = 4;
    uv.cycles = 1.0f;
    uv.animationType = UVModule::kSingleRow;
    uv.randomRow = false;
    uv.rowIndex = 2;
    uv.Update(ps, &index, 0, 1);
    // Each of the four rows covers 0.25 of the sheet, so row 2 starts at 0.5. Age 0.75 lies three
    // quarters into the row: 0.6875.
    EXPECT_NEAR(index, 0.5f + 0.25f * 0.75f, 1e-6f);

    // Cycles are cut to a whole number, 2.7 to 2, and are at least 1, as the 0.5 further down
    // shows. The row is limited to the last of the four, and the frame scalar to 1.
    uv.cycles = 2.7f;
    uv.rowIndex = 9;
    uv.frameOverTime.scalar = 3.0f;
    uv.CheckConsistency();
    EXPECT_EQ(uv.cycles, 2.0f);
    EXPECT_EQ(uv.rowIndex, 3);
    EXPECT_EQ(uv.frameOverTime.scalar, 1.0f);
    uv.cycles = 0.5f;
    uv.CheckConsistency();
    EXPECT_EQ(uv.cycles, 1.0f);
}

TEST(UVModule, ARandomRowDrawOfOneTakesTheLastRow)
{
    // Find a seed whose row draw is exactly 1 (the largest float draw).
    uint32_t seed = 0;
    // About one seed in 8 million has all 23 low bits set, hence the long search. The bound ends
    // it if none is found.
    for (uint32_t s = 0; s < 50000000u; ++s)
    {
        Rand r(s + kUVModuleRowSeed);
        if ((r.Get() & 0x7FFFFF) == 0x7FFFFF)
        {
            seed = s;
            break;
        }
    }
    // Checks that the search above seeds and reads the generator in the same way as the draw the
    // module uses. It also stops the test if the loop found no seed.
    ASSERT_EQ(ParticleRandomFloat(seed, kUVModuleRowSeed), 1.0f);
    ParticleSystemParticles ps;
    OneParticle(ps, Vector3f(0, 0, 0));
    ps.randomSeed[0] = seed;
    UVModule uv;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.animationType = UVModule::kSingleRow;
    uv.frameOverTime.scalar = 0.0f;
    float index = -1.0f;
    uv.Update(ps, &index, 0, 1);
    // A draw of 1 times 2 rows is row 2, one past the end, so it has to be held at row 1. The
    // frame value is 0, which leaves just the start of that row.
    EXPECT_EQ(index, 0.5f); // the start of row 1, the last
}

TEST_F(ParticleTest, TheRaycastBudgetIsSharedBetweenWorldCollidingSystems)
{
    auto* quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    // The previous manager is kept so that it can be put back at the end. Other tests in this
    // process read the same context.
    Object* previous = GetManagerFromContext(kQualitySettings);
    SetManagerInContext(kQualitySettings, quality);
    quality->SetParticleRaycastBudget(256);

    // Makes a system whose particles collide with the world and fills it with exactly count of
    // them, since its own emission is off.
    auto colliding = [this](const char* name, int count) -> ParticleSystem& {
        ParticleSystem& system = MakeSystem(name);
        system.m_EmissionModule.enabled = false;
        system.m_CollisionModule->enabled = true;
        system.m_CollisionModule->type = CollisionModule::kCollisionWorld;
        system.m_CollisionModule->quality = 1;
        PlayFromSeed(system);
        system.Emit(count);
        return system;
    };
    ParticleSystem& lone = colliding("Lone", 300);
    ParticleSystem::BeginUpdateAll(0.02f, nullptr);
    ParticleSystem::EndUpdateAll();
    // 300 particles would like 300 rays, but even a system alone gets no more than the whole
    // budget.
    EXPECT_EQ(lone.GetState().raycastBudget, 256);
    // Taken out of play so that the next update shares the budget between two systems and not
    // three.
    lone.GetGameObject().Deactivate(0);

    ParticleSystem& small = colliding("Small", 100);
    ParticleSystem& large = colliding("Large", 400);
    ParticleSystem::BeginUpdateAll(0.02f, nullptr);
    ParticleSystem::EndUpdateAll();
    // An even share would be 128 each. The small system needs only 100, and what it leaves goes to
    // the large one: 256 - 100 = 156.
    EXPECT_EQ(small.GetState().raycastBudget, 100);
    EXPECT_EQ(large.GetState().raycastBudget, 156);

    // The context is switched back before the object is destroyed, so it does not point to a
    // deleted manager.
    SetManagerInContext(kQualitySettings, previous);
    DestroyObject(quality);
}
