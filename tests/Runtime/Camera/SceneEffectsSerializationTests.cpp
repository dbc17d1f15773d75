// The stored forms of flares, lens flares, halos and projectors: written by the
// engine, read here field by field in the order and sizes of the file format,
// and read back into fresh objects.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"

namespace
{
// Little-endian fields from the start of the stored bytes.
class StoredReader
{
public:
    // The reader keeps a reference, not a copy, so the byte vector must outlive it; passing a
    // temporary would leave it dangling.
    explicit StoredReader(const std::vector<uint8_t>& bytes)
        : m_Bytes(bytes)
    {
    }
    // Copies the raw bytes with memcpy, so a field may start at an unaligned offset. The bytes are
    // taken in host order, which matches the little-endian format on a little-endian host.
    template<class T>
    T Read()
    {
        // Zeroed first, so a read past the end records a failure and returns 0 instead of an
        // indeterminate value.
        T value{};
        EXPECT_LE(m_At + sizeof(T), m_Bytes.size());
        if (m_At + sizeof(T) <= m_Bytes.size())
            std::memcpy(&value, m_Bytes.data() + m_At, sizeof(T));
        // The position advances even after a failed read, so later fields keep their offsets and
        // the test runs on to its end.
        m_At += sizeof(T);
        return value;
    }
    void Skip(size_t count) { m_At += count; }
    // Rounds up to the next multiple of 4 from the start of the bytes: 9 becomes 12, while 12
    // stays 12.
    void Align() { m_At = (m_At + 3) & ~size_t(3); }
    size_t Position() const { return m_At; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_At = 0;
};

class SceneEffectsSerializationTest : public CameraTest
{
protected:
    // The objects go first, while what the base fixture set up is still in place.
    void TearDown() override
    {
        for (Object* object : made)
            DestroyObject(object);
        made.clear();
        CameraTest::TearDown();
    }
    // The cast is unchecked, so classID must be the class of T. The fixture owns the object
    // through the made list and destroys it in TearDown, so a test must not destroy it itself.
    template<class T>
    T& Make(int classID)
    {
        T* object = static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return *object;
    }
    // A component's stored start: its game object reference, the enabled byte and the alignment.
    static void SkipBehaviour(StoredReader& reader)
    {
        // The reference takes 8 bytes and the flag 1, so the class's own fields begin at offset 12
        // after alignment.
        reader.Skip(8);
        reader.Read<uint8_t>();
        reader.Align();
    }
    std::vector<Object*> made;
};
}

TEST_F(SceneEffectsSerializationTest, AFlareStoresItsTextureLayoutElementsAndFog)
{
    Flare& flare = Make<Flare>(kClassFlare);
    flare.SetTextureLayout(3);
    flare.SetUseFog(false);
    // Only the second element is changed, so its fields are found only if the first one has
    // exactly the expected size.
    flare.GetElements().resize(2);
    FlareElement& second = flare.GetElements()[1];
    second.m_ImageIndex = 7;
    second.m_Position = 1.5f;
    second.m_Size = 0.25f;
    second.m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    second.m_UseLightColor = false;
    second.m_Rotate = true;
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(flare, bytes, 0);

    StoredReader reader(bytes);
    EXPECT_EQ(reader.Read<int32_t>(), 0); // an empty name
    reader.Skip(8);                       // the texture reference
    EXPECT_EQ(reader.Read<int32_t>(), 3);
    ASSERT_EQ(reader.Read<int32_t>(), 2);
    // An element takes 32 bytes: index, position and size at 4 each, a 16 byte colour and four
    // flag bytes.
    const size_t secondElement = reader.Position() + 32;
    reader.Skip(32);
    EXPECT_EQ(reader.Read<uint32_t>(), 7u);
    EXPECT_EQ(reader.Read<float>(), 1.5f);
    EXPECT_EQ(reader.Read<float>(), 0.25f);
    for (float channel : {0.1f, 0.2f, 0.3f, 0.4f})
        EXPECT_EQ(reader.Read<float>(), channel);
    // The 28 bytes before the flags are 3 x 4 for index, position and size plus 16 for the colour.
    EXPECT_EQ(reader.Position(), secondElement + 28);
    // Use light colour, rotate, zoom, fade: one byte each, no alignment after them.
    for (uint8_t flag : {0, 1, 1, 1})
        EXPECT_EQ(reader.Read<uint8_t>(), flag);
    EXPECT_EQ(reader.Read<uint8_t>(), 0); // fog
    // This is a lower bound only, so bytes after the fog flag are allowed.
    EXPECT_GE(bytes.size(), reader.Position());

    // Read back, the element list takes exactly the stored count.
    Flare& read = Make<Flare>(kClassFlare);
    // Five elements are more than the stored two, so a read that appended or only overwrote the
    // front would leave the wrong count.
    read.GetElements().resize(5);
    DeserializeObjectFromBytes(read, bytes, 0);
    // An assertion, because the lines below index element 1.
    ASSERT_EQ(read.GetElements().size(), 2u);
    EXPECT_EQ(read.GetElements()[1].m_ImageIndex, 7u);
    EXPECT_TRUE(read.GetElements()[1].m_Rotate);
    EXPECT_FALSE(read.GetUseFog());
}

TEST_F(SceneEffectsSerializationTest, ALensFlareStoresItsFlareColourBrightnessFadeLayersAndDirection)
{
    LensFlare& lens = Make<LensFlare>(kClassLensFlare);
    lens.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    lens.SetBrightness(2.0f);
    lens.SetFadeSpeed(4.0f);
    lens.SetIgnoreLayers(1u << 9);
    lens.SetDirectional(true);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(lens, bytes, 0);
    StoredReader reader(bytes);
    SkipBehaviour(reader);
    reader.Skip(8); // the flare reference
    for (float channel : {0.5f, 0.25f, 1.0f, 0.75f})
        EXPECT_EQ(reader.Read<float>(), channel);
    // Brightness and fade speed have different values, so swapping the two fields would fail here.
    EXPECT_EQ(reader.Read<float>(), 2.0f);
    EXPECT_EQ(reader.Read<float>(), 4.0f);
    EXPECT_EQ(reader.Read<uint32_t>(), 1u << 9);
    EXPECT_EQ(reader.Read<uint8_t>(), 1);

    LensFlare& read = Make<LensFlare>(kClassLensFlare);
    DeserializeObjectFromBytes(read, bytes, 0);
    EXPECT_EQ(read.GetIgnoreLayers(), 1u << 9);
    EXPECT_TRUE(read.GetDirectional());
    EXPECT_EQ(read.GetColor().a, 0.75f);
}

TEST_F(SceneEffectsSerializationTest, AHaloStoresFourColourBytesThenItsSize)
{
    Halo& halo = Make<Halo>(kClassHalo);
    halo.SetColor(ColorRGBA32(10, 20, 30, 40));
    halo.SetSize(2.5f);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(halo, bytes, 0);
    StoredReader reader(bytes);
    SkipBehaviour(reader);
    // Four different values pin the channel order. The colour fills offsets 12 to 15, so the size
    // follows at 16 with no padding.
    for (uint8_t channel : {10, 20, 30, 40})
        EXPECT_EQ(reader.Read<uint8_t>(), channel);
    EXPECT_EQ(reader.Read<float>(), 2.5f);
    // Equality shows that nothing follows the size: 12 + 4 + 4 = 20 bytes.
    EXPECT_EQ(bytes.size(), reader.Position());

    Halo& read = Make<Halo>(kClassHalo);
    DeserializeObjectFromBytes(read, bytes, 0);
    EXPECT_EQ(read.GetColor(), ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(read.GetSize(), 2.5f);
}

TEST_F(SceneEffectsSerializationTest, AProjectorStoresItsVolumeMaterialAndIgnoredLayers)
{
    Projector& projector = Make<Projector>(kClassProjector);
    projector.m_NearClipPlane = 0.5f;
    projector.m_FarClipPlane = 40.0f;
    projector.m_FieldOfView = 35.0f;
    projector.m_AspectRatio = 1.5f;
    projector.m_Orthographic = true;
    projector.m_OrthographicSize = 3.0f;
    projector.m_IgnoreLayers = 0x30u;
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(projector, bytes, 0);
    StoredReader reader(bytes);
    SkipBehaviour(reader);
    // Near plane, far plane, field of view and aspect ratio, in that order, fill offsets 12 to 27.
    for (float value : {0.5f, 40.0f, 35.0f, 1.5f})
        EXPECT_EQ(reader.Read<float>(), value);
    EXPECT_EQ(reader.Read<uint8_t>(), 1);
    // The orthographic flag sits at offset 28, and the float after it starts at 32, unlike the
    // flare's flags, which are packed without padding.
    reader.Align();
    EXPECT_EQ(reader.Read<float>(), 3.0f);
    reader.Skip(8); // the material reference
    EXPECT_EQ(reader.Read<uint32_t>(), 0x30u);
    // From offset 32 come the 4 byte size, the 8 byte reference and the 4 byte mask, which end the
    // data at 48.
    EXPECT_EQ(bytes.size(), reader.Position());

    Projector& read = Make<Projector>(kClassProjector);
    DeserializeObjectFromBytes(read, bytes, 0);
    EXPECT_TRUE(read.m_Orthographic);
    EXPECT_EQ(read.m_OrthographicSize, 3.0f);
    EXPECT_EQ(read.m_IgnoreLayers, 0x30u);
}
