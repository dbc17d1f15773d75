// The serialized forms of ParticleSystem and ParticleSystemRenderer against
// records an independent Python writer made (particle_fixtures.py): the
// construction defaults byte for byte, valid records read and written back
// unchanged, out-of-range fields clamped, and the type tree's layout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"

namespace
{
// Loads a whole fixture into memory. A file that cannot be opened gives an empty vector and a
// failed expectation naming it; the check is EXPECT because gtest's ASSERT macros return without a
// value and so cannot be used in a function that returns one. The calling test therefore carries
// on after the failure.
std::vector<uint8_t> ReadFixture(const char* name)
{
    // Binary mode matters: in text mode some platforms translate line endings, which would change
    // the bytes and shift every offset after them.
    std::ifstream in(std::string(NORVA_PARTICLE_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    // istreambuf_iterator hands over the raw characters; istream_iterator<char> would skip bytes
    // that happen to be whitespace.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cast is unchecked, so classID must be the class ID of T. The object belongs to the calling
// test, which ends by passing it to DestroyObject.
template<class T>
T* Produce(int classID)
{
    return static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Takes a non-const object because writing can change it: a ParticleSystem whose InitialModule was
// read as disabled has it enabled after this call.
std::vector<uint8_t> Written(Object& object)
{
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(object, bytes, 0);
    return bytes;
}

// The first offset where the two differ, for a readable failure.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // When one vector is a prefix of the other the result is the shorter length: {1, 2, 3} against
    // {1, 2} gives 2. Equal vectors give their common size, so the result means something only
    // once they are known to differ.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// Adds nothing to ParticleTest; it gives these tests a suite name of their own while keeping the
// inherited set-up.
class ParticleSerializationTest : public ParticleTest
{
};
}

TEST_F(ParticleSerializationTest, TheConstructionDefaultsAreThePythonDefaults)
{
    ParticleSystem* system = Produce<ParticleSystem>(kClassParticleSystem);
    const std::vector<uint8_t> expected = ReadFixture("system-default.bin");
    const std::vector<uint8_t> written = Written(*system);
    // The sizes are compared on their own so that a missing or extra field shows up as two
    // numbers. The contents go through EXPECT_TRUE, which reports one offset instead of printing
    // both vectors.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "first difference at byte " << FirstDifference(written, expected);
    DestroyObject(system);
}

// The field checks between reading and writing are needed as well as the round trip: if the reader
// and the writer both swapped two fields of the same type, the bytes would still match. Fields are
// picked from many modules so that a slip in the middle of the record is noticed near where it
// happens.
TEST_F(ParticleSerializationTest, AVariedSystemReadsAndWritesBackUnchanged)
{
    const std::vector<uint8_t> fixture = ReadFixture("system-varied.bin");
    ParticleSystem* system = Produce<ParticleSystem>(kClassParticleSystem);
    DeserializeObjectFromBytes(*system, fixture, 0);
    const ParticleSystemSettings& settings = system->GetSettings();
    EXPECT_EQ(settings.lengthInSec, 3.5f);
    EXPECT_EQ(settings.randomSeed, 4242u);
    EXPECT_FALSE(settings.moveWithTransform);
    EXPECT_EQ(system->m_InitialModule.maxNumParticles, 250);
    // Three keys from 0 to 1 make the polynomial pair; a four-key lower curve does not.
    EXPECT_TRUE(system->m_InitialModule.startSpeed.isOptimized);
    EXPECT_EQ(system->m_InitialModule.startSpeed.maxOptimized.splitTime, 0.5f);
    EXPECT_FALSE(system->m_InitialModule.startSize.isOptimized);
    EXPECT_EQ(system->m_ShapeModule.type, kShapeConeVolume);
    EXPECT_EQ(system->m_EmissionModule.m_BurstCount, 3);
    // Index 2 is the last of the three bursts, so this shows that the whole array was read and not
    // just its first entry.
    EXPECT_EQ(system->m_EmissionModule.burstCounts[2], 7);
    EXPECT_EQ(system->m_UVModule->tilesX, 4);
    EXPECT_EQ(system->m_ColorModule->gradient.maxGradient.GetNumColorKeys(), 3);
    EXPECT_TRUE(system->m_ForceModule->randomizePerFrame);
    EXPECT_EQ(system->m_ClampVelocityModule->dampen, 0.25f);
    EXPECT_EQ(system->m_SizeBySpeedModule->range, Vector2f(1.0f, 4.0f));
    EXPECT_EQ(system->m_CollisionModule->collidesWith.m_Bits, 0x00FF00FFu);
    EXPECT_TRUE(system->m_SubModule->enabled);
    // Not simulated in closed form: world space, forces per frame, collisions.
    EXPECT_FALSE(system->GetState().supportsProcedural);
    EXPECT_TRUE(system->GetState().proceduralDisabled);
    const std::vector<uint8_t> written = Written(*system);
    EXPECT_TRUE(written == fixture) << "first difference at byte " << FirstDifference(written, fixture);
    DestroyObject(system);
}

TEST_F(ParticleSerializationTest, OutOfRangeFieldsAreClampedWhenRead)
{
    ParticleSystem* system = Produce<ParticleSystem>(kClassParticleSystem);
    DeserializeObjectFromBytes(*system, ReadFixture("system-bad.bin"), 0);
    const ParticleSystemSettings& settings = system->GetSettings();
    EXPECT_EQ(settings.lengthInSec, 0.1f);
    EXPECT_EQ(settings.startDelay, 0.0f);
    EXPECT_EQ(settings.speed, 0.0f);
    // A reference into the live system, not a copy, so the last check of this test sees what
    // writing does to the module.
    InitialModule& initial = system->m_InitialModule;
    EXPECT_FALSE(initial.enabled); // as stored; written back as true
    EXPECT_EQ(initial.startLifetime.scalar, 0.05f);
    EXPECT_EQ(initial.startSize.scalar, 0.0f);
    EXPECT_EQ(initial.maxNumParticles, 0);
    const ShapeModule& shape = system->m_ShapeModule;
    EXPECT_EQ(shape.type, kShapeConeVolumeShell);
    EXPECT_EQ(shape.placementMode, kPlacementVertex);
    EXPECT_EQ(shape.radius, 0.01f);
    EXPECT_EQ(shape.angle, 90.0f);
    EXPECT_EQ(shape.length, 0.0f);
    const EmissionModule& emission = system->m_EmissionModule;
    EXPECT_EQ(emission.rate.scalar, 0.0f);
    EXPECT_FALSE(emission.rate.isOptimized); // a five-key lower curve in the two-curve state
    EXPECT_EQ(emission.m_BurstCount, EmissionModule::kMaxBursts);
    EXPECT_EQ(emission.burstTimes[0], 0.0f);
    const UVModule& uv = *system->m_UVModule;
    EXPECT_EQ(uv.cycles, 2.0f);
    EXPECT_EQ(uv.tilesX, 1);
    EXPECT_EQ(uv.rowIndex, 3);
    EXPECT_EQ(uv.animationType, UVModule::kSingleRow);
    EXPECT_EQ(uv.frameOverTime.scalar, 1.0f);
    EXPECT_EQ(system->m_ClampVelocityModule->dampen, 1.0f);
    EXPECT_EQ(system->m_ClampVelocityModule->x.scalar, 0.0f);
    // The expected ends lie 0.001 below and above 2. EXPECT_FLOAT_EQ accepts a difference of up to
    // 4 units in the last place, where the checks around it want the exact value.
    EXPECT_FLOAT_EQ(system->m_SizeBySpeedModule->range.x, 1.999f);
    EXPECT_FLOAT_EQ(system->m_RotationBySpeedModule->range.y, 2.001f);
    const CollisionModule& collision = *system->m_CollisionModule;
    EXPECT_EQ(collision.dampen, 0.0f);
    EXPECT_EQ(collision.bounce, 2.0f);
    EXPECT_EQ(collision.energyLossOnCollision, 1.0f);
    EXPECT_EQ(collision.particleRadius, 0.01f);
    // The bytes are dropped; the call is made for its effect on the object. It has to follow the
    // check that enabled is still false as read, because writing turns it on.
    Written(*system);
    EXPECT_TRUE(initial.enabled);
    DestroyObject(system);
}

TEST_F(ParticleSerializationTest, RendererRecordsReadWriteAndClamp)
{
    const std::vector<uint8_t> fixture = ReadFixture("renderer-varied.bin");
    ParticleSystemRenderer* renderer = Produce<ParticleSystemRenderer>(kClassParticleSystemRenderer);
    DeserializeObjectFromBytes(*renderer, fixture, 0);
    EXPECT_EQ(renderer->GetRenderMode(), kParticleRenderStretched);
    EXPECT_EQ(renderer->GetSortMode(), kParticleSortYoungestOnTop);
    EXPECT_EQ(renderer->GetMaxParticleSize(), 0.25f);
    EXPECT_EQ(renderer->GetNormalDirection(), 0.5f);
    EXPECT_EQ(renderer->GetSortingFudge(), 2.0f);
    const std::vector<uint8_t> written = Written(*renderer);
    EXPECT_TRUE(written == fixture) << "first difference at byte " << FirstDifference(written, fixture);

    // The second record is read over the same renderer, so the values checked below replace those
    // of the varied record. The round trip has to be finished before this.
    DeserializeObjectFromBytes(*renderer, ReadFixture("renderer-bad.bin"), 0);
    // The renderer's limits are checked after an explicit CheckConsistency, whereas the system's
    // clamped fields are checked straight after reading.
    renderer->CheckConsistency();
    EXPECT_EQ(renderer->GetMaxParticleSize(), 0.0f);
    EXPECT_EQ(renderer->GetNormalDirection(), 1.0f);
    DestroyObject(renderer);
}

TEST_F(ParticleSerializationTest, TheTypeTreesNameEveryFieldInOrder)
{
    ParticleSystem* system = Produce<ParticleSystem>(kClassParticleSystem);
    TypeTree tree;
    BuildTypeTreeForObject(*system, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "ParticleSystem");
    std::vector<std::string> names;
    // Takes only the direct children: a module counts as one name here, and its inner fields are
    // looked up by path further down.
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // Vector equality compares position by position, so adding, renaming or moving a top-level
    // field fails this test even if the set of names is otherwise the same.
    const std::vector<std::string> expected = {"m_GameObject",
                                               "lengthInSec",
                                               "startDelay",
                                               "speed",
                                               "randomSeed",
                                               "looping",
                                               "prewarm",
                                               "playOnAwake",
                                               "moveWithTransform",
                                               "InitialModule",
                                               "ShapeModule",
                                               "EmissionModule",
                                               "SizeModule",
                                               "RotationModule",
                                               "ColorModule",
                                               "UVModule",
                                               "VelocityModule",
                                               "ForceModule",
                                               "ExternalForcesModule",
                                               "ClampVelocityModule",
                                               "SizeBySpeedModule",
                                               "RotationBySpeedModule",
                                               "ColorBySpeedModule",
                                               "CollisionModule",
                                               "SubModule"};
    EXPECT_EQ(names, expected);
    const TypeTree* shape = FindTypeTreeNodeByPath(tree, "ShapeModule");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_Version, 2);
    EXPECT_EQ(shape->m_Type, "ShapeModule");
    // Dots in the path step into child nodes. The ASSERT after each of these lookups stops the
    // test before a null node is dereferenced.
    const TypeTree* range = FindTypeTreeNodeByPath(tree, "SizeBySpeedModule.range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->m_Type, "Vector2f");
    // Tests a single bit of the flags, so other bits may be set without failing.
    EXPECT_NE(range->m_MetaFlag & 0x200000u, 0u);
    const TypeTree* rate = FindTypeTreeNodeByPath(tree, "EmissionModule.rate.minMaxState");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->m_Type, "SInt16");
    DestroyObject(system);

    ParticleSystemRenderer* renderer = Produce<ParticleSystemRenderer>(kClassParticleSystemRenderer);
    TypeTree rendererTree;
    BuildTypeTreeForObject(*renderer, rendererTree, 0);
    std::vector<std::string> tail;
    for (const TypeTree& child : rendererTree.m_Children)
        tail.push_back(child.m_Name);
    // Guards the erase below: with fewer than 12 children, end() - 12 would point before the start
    // of the vector.
    ASSERT_GE(tail.size(), 12u);
    // Keeps the last 12 names, so fields placed before the renderer's own are not pinned down
    // here. With 15 children the first 3 are erased and 12 are left to compare in order.
    tail.erase(tail.begin(), tail.end() - 12);
    const std::vector<std::string> rendererFields = {"m_RenderMode",      "m_MaxParticleSize", "m_CameraVelocityScale",
                                                     "m_VelocityScale",   "m_LengthScale",     "m_SortingFudge",
                                                     "m_NormalDirection", "m_SortMode",        "m_Mesh",
                                                     "m_Mesh1",           "m_Mesh2",           "m_Mesh3"};
    EXPECT_EQ(tail, rendererFields);
    EXPECT_EQ(FindTypeTreeNodeByPath(rendererTree, "m_Mesh")->m_Type, "PPtr<Mesh>");
    DestroyObject(renderer);
}
