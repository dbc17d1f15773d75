// The texture base on the recording device: texture IDs and their registry, the
// sampler settings as the device gets them, the process-wide anisotropy and
// texture-limit state, users, and the serialized sampler settings.
#include <cstring>
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

// Follows an ID from its creation through the registry to its release, once by an explicit release
// and once by destruction.
TEST_F(TextureTest, EachTextureTakesItsOwnIDAndReleaseFreesIt)
{
    NotingTexture* a = Make();
    NotingTexture* b = Make();
    const TextureID id = a->GetTextureID();
    EXPECT_NE(id, 0);
    EXPECT_NE(b->GetTextureID(), id);
    EXPECT_EQ(a->GetClassID(), kClassTexture);

    Texture::RegisterTextureID(id, a);
    // The second registration is ignored, so the lookup below still finds the first texture.
    Texture::RegisterTextureID(id, b); // a present ID keeps its texture
    EXPECT_EQ(FindTextureByID(id), a);

    Tintscript::TexEnv user;
    // Makes the TexEnv a user of the texture, to show that the release detaches it and leaves it
    // no stale pointer.
    user.SetTextureFromObject(a, nullptr, -1);
    // The checks below index `calls` from 0, so earlier calls have to go.
    device->calls.clear();
    EXPECT_EQ(a->ReleaseMainThreadResources(), 1);
    // 0 means the texture has no ID. Because the release leaves it so, the later destruction has
    // nothing to free a second time.
    EXPECT_EQ(a->GetTextureID(), 0);
    EXPECT_EQ(FindTextureByID(id), nullptr);
    EXPECT_EQ(user.GetTexture(), nullptr);
    EXPECT_EQ(a->GetUserCount(), 0);
    ASSERT_EQ(device->Count("FreeTextureID"), 1);
    EXPECT_EQ(device->calls[0].args[0], id);

    // Destruction frees the other texture's ID too, and only once for a released one.
    const TextureID other = b->GetTextureID();
    Texture::RegisterTextureID(other, b);
    // Both textures are destroyed by hand below. Left in the list, they would be destroyed again
    // in TearDown.
    made.clear();
    DestroyObject(a);
    DestroyObject(b);
    EXPECT_EQ(FindTextureByID(other), nullptr);
    // Two in total: one from the release of `a` and one from the destruction of `b`. Destroying
    // `a` adds none.
    ASSERT_EQ(device->Count("FreeTextureID"), 2);
    EXPECT_EQ(device->calls[1].args[0], other);
}

TEST_F(TextureTest, SettersReachTheDeviceOnlyWhenTheValueChanges)
{
    NotingTexture* texture = Make();
    // Kept as a double because the recording device stores call arguments as doubles.
    const double id = texture->GetTextureID();
    struct Case
    {
        const char* name;
        void (*set)(Texture&);
        // An empty list means that the setter must not reach the device at all.
        std::vector<double> expected; // id, dimension, filter, wrap, aniso, mips, colour space
    };
    // The rows run in order on one texture and build on each other: the trilinear filter of the
    // third row is still expected in the rows after it. Moving a row changes what the later ones
    // expect. Mip bias and usage mode are not among the recorded arguments, yet changing them
    // still sends the settings again.
    const Case cases[] = {
        {"filter unchanged", [](Texture& t) { t.SetFilterMode(1); }, {}},
        {"filter point", [](Texture& t) { t.SetFilterMode(0); }, {id, 2, 0, 0, 1, 0, 0}},
        {"filter trilinear", [](Texture& t) { t.SetFilterMode(2); }, {id, 2, 2, 0, 1, 0, 0}},
        {"wrap clamp", [](Texture& t) { t.SetWrapMode(1); }, {id, 2, 2, 1, 1, 0, 0}},
        {"wrap unchanged", [](Texture& t) { t.SetWrapMode(1); }, {}},
        {"aniso 4", [](Texture& t) { t.SetAnisoLevel(4); }, {id, 2, 2, 1, 4, 0, 0}},
        {"mip bias", [](Texture& t) { t.SetMipMapBias(-0.5f); }, {id, 2, 2, 1, 4, 0, 0}},
        {"mip bias unchanged", [](Texture& t) { t.SetMipMapBias(-0.5f); }, {}},
        {"usage mode", [](Texture& t) { t.SetUsageMode(6); }, {id, 2, 2, 1, 4, 0, 0}},
        // Gamma space (no player settings): the stored colour space stays with the texture.
        {"colour space", [](Texture& t) { t.SetStoredColorSpace(1); }, {id, 2, 2, 1, 4, 0, 0}},
        {"colour space unapplied", [](Texture& t) { t.SetStoredColorSpaceNoApply(0); }, {}},
    };
    // Drops whatever was recorded while the texture was being made.
    TakeParams();
    for (const Case& c : cases)
    {
        c.set(*texture);
        const std::vector<std::vector<double>> params = TakeParams();
        if (c.expected.empty())
            EXPECT_TRUE(params.empty()) << c.name;
        else
        {
            ASSERT_EQ(params.size(), 1u) << c.name;
            EXPECT_EQ(params[0], c.expected) << c.name;
        }
    }
    EXPECT_EQ(texture->GetMipMapBias(), -0.5f);
    EXPECT_EQ(texture->GetUsageMode(), 6);
    // The last row stored 0 without a device call, so the device was last told about the earlier
    // value.
    EXPECT_EQ(texture->GetStoredColorSpace(), 0);
}

TEST_F(TextureTest, MipMapFlagAndLinearColorSpaceReachTheDevice)
{
    NotingTexture* texture = Make();
    texture->mipMaps = true;
    // Stored without applying, so the ApplySettings call in the loop is what sends it.
    texture->SetStoredColorSpaceNoApply(1);

    PlayerSettings* settings =
        static_cast<PlayerSettings*>(ProduceObject(kClassPlayerSettings, 0, kMemDefault, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->m_ActiveColorSpace = 1;
    // From here on the textures find player settings with active colour space 1.
    SetManagerInContext(kPlayerSettings, settings);
    struct Case
    {
        bool deviceSRGB;
        double colorSpace;
    };
    // The texture and the player settings both ask for colour space 1 in each round. The device
    // gets it only when its caps have sRGB as well, otherwise 0.
    for (const Case c : {Case{false, 0}, Case{true, 1}})
    {
        GetGraphicsCaps().hasSRGBReadWrite = c.deviceSRGB;
        TakeParams();
        texture->ApplySettings();
        const std::vector<std::vector<double>> params = TakeParams();
        ASSERT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0][5], 1) << "mip maps";
        EXPECT_EQ(params[0][6], c.colorSpace) << "sRGB device " << c.deviceSRGB;
    }
    GetGraphicsCaps().hasSRGBReadWrite = false;
    // Capabilities and manager context outlive the test. The context has to let go of the settings
    // before they are destroyed, or later tests would reach a dead object.
    SetManagerInContext(kPlayerSettings, nullptr);
    DestroyObject(settings);
}

TEST_F(TextureTest, EffectiveAnisotropyFollowsTheGlobalMode)
{
    struct Case
    {
        int mode, aniso, filter;
        double expected;
    };
    // Mode 0 gives 1 whatever the texture asks. Mode 1 takes the texture's own level up to 16, so
    // 40 becomes 16. Mode 2 also raises it to at least 9: 1 becomes 9 and 12 stays. Point
    // filtering, or a level of 0, gives 1 in either mode.
    const Case cases[] = {
        {1, 0, 1, 1},                                               // none asked
        {2, 0, 1, 1},   {1, 8, 0, 1},                               // point filtering
        {2, 8, 0, 1},   {1, 1, 1, 1}, {1, 8, 2, 8}, {1, 40, 1, 16}, // lowered to the user maximum
        {2, 1, 1, 9},                                               // raised to the forced minimum
        {2, 12, 1, 12}, {0, 8, 1, 1},
    };
    NotingTexture* texture = Make();
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFiltering(c.mode);
        // Written straight into the settings, past the setters, so nothing reaches the device
        // before ApplySettings.
        texture->GetSettings().m_Aniso = c.aniso;
        texture->GetSettings().m_FilterMode = c.filter;
        // A change of mode has already sent the texture's settings once. That call is dropped so
        // that exactly one remains to check.
        TakeParams();
        texture->ApplySettings();
        const std::vector<std::vector<double>> params = TakeParams();
        ASSERT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0][4], c.expected) << "mode " << c.mode << " aniso " << c.aniso << " filter " << c.filter;
    }
}

TEST_F(TextureTest, ModeChangeReappliesEveryTextureAndSetsUserLimits)
{
    NotingTexture* a = Make();
    NotingTexture* b = Make();
    a->SetAnisoLevel(1);
    b->SetAnisoLevel(3);
    TakeParams();

    // 1 is the mode after the reset in SetUp.
    Texture::SetAnisotropicFiltering(1); // unchanged: nothing
    EXPECT_TRUE(TakeParams().empty());

    struct Case
    {
        int mode, userMin, userMax;
        double anisoA, anisoB;
    };
    // Each round lists the mode, the user limits it sets and the level each texture ends with. In
    // the last one `b` is back at 3: the modes change only what the device is told, not the level
    // stored in the texture.
    for (const Case c : {Case{2, 9, 16, 9, 9}, Case{0, 1, 1, 1, 1}, Case{1, 1, 16, 1, 3}})
    {
        Texture::SetAnisotropicFiltering(c.mode);
        int userMin = 0, userMax = 0;
        Texture::GetUserAnisoLimits(userMin, userMax);
        EXPECT_EQ(userMin, c.userMin);
        EXPECT_EQ(userMax, c.userMax);
        const std::vector<std::vector<double>> params = TakeParams();
        // One call for each live texture, although neither was touched directly.
        ASSERT_EQ(params.size(), 2u) << "mode " << c.mode;
        // Ascending instance IDs: run-time IDs go down, so the later texture comes first.
        EXPECT_EQ(params[0][0], b->GetTextureID());
        EXPECT_EQ(params[0][4], c.anisoB);
        EXPECT_EQ(params[1][4], c.anisoA);
    }
}

TEST_F(TextureTest, GlobalLimitsDefaultAndReapplyTheMode)
{
    NotingTexture* texture = Make();
    // In mode 2 the minimum is forced on a texture with the default level of 1, so a change of the
    // limits shows in the recorded calls.
    Texture::SetAnisotropicFiltering(2);
    TakeParams();

    // -1 asks for the default, here 9 and 16. Both are in force already, so nothing is sent.
    Texture::SetGlobalAnisotropicFilteringLimits(-1, -1); // the defaults already: nothing
    EXPECT_TRUE(TakeParams().empty());

    Texture::SetGlobalAnisotropicFilteringLimits(4, 8);
    int minimum = 0, maximum = 0;
    // The user limits follow the global ones at once, because the current mode is applied again.
    Texture::GetUserAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 4);
    EXPECT_EQ(maximum, 8);
    std::vector<std::vector<double>> params = TakeParams();
    ASSERT_EQ(params.size(), 1u);
    // The texture's own level of 1 is raised to the new minimum of 4.
    EXPECT_EQ(params[0][4], 4);

    Texture::SetGlobalAnisotropicFilteringLimits(-1, -1);
    Texture::GetGlobalAnisotropicFilteringLimits(minimum, maximum);
    // The getter returns the resolved defaults, not the -1 that was passed in.
    EXPECT_EQ(minimum, 9);
    EXPECT_EQ(maximum, 16);
    params = TakeParams();
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0][4], 9);
    (void)texture;
}

TEST_F(TextureTest, UserLimitsOutOfRangeAreReportedAndKept)
{
    LogCapture log;
    // One value below the range and one above it, so that both messages appear in a single call.
    Texture::SetUserAnisoLimits(0, 20);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int minimum = -1, maximum = -1;
    Texture::GetUserAnisoLimits(minimum, maximum);
    // The limits are stored as given, without clamping: a message in the log does not mean that
    // the value was refused.
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 20);
}

TEST_F(TextureTest, QualitySettingsReachTheProcessWideState)
{
    // Quality settings reach the texture code through a table of function pointers. The entries
    // are asserted first because the test calls through them.
    const QualityTextureTargets& targets = QualityTextureTargetsSlot().Table();
    ASSERT_NE(targets.setAnisotropicFiltering, nullptr);
    ASSERT_NE(targets.setMasterTextureLimit, nullptr);
    targets.setAnisotropicFiltering(2);
    EXPECT_EQ(Texture::GetAnisotropicFiltering(), 2);
    // The flag asks for a reload of the textures; without it only the limit is stored.
    targets.setMasterTextureLimit(2, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
}

TEST_F(TextureTest, MasterTextureLimitReloadsOnlyOnChange)
{
    NotingTexture* a = Make();
    NotingTexture* b = Make();
    const std::string ia = std::to_string(a->GetInstanceID());
    const std::string ib = std::to_string(b->GetInstanceID());

    // The limit is 0 already, so even a call that asks for a reload does nothing.
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(TextureEvents().empty());
    // The value changes but no reload is asked for: the limit is stored and the textures stay as
    // they are.
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    EXPECT_TRUE(TextureEvents().empty());
    // Each texture is unloaded and uploaded in turn, rather than all unloaded first. The unloads
    // are not forced, hence "f0".
    Texture::SetMasterTextureLimit(2, true);
    // Ascending instance IDs: the later texture first.
    const std::vector<std::string> expected = {"U" + ib + "f0", "L" + ib, "U" + ia + "f0", "L" + ia};
    EXPECT_EQ(TextureEvents(), expected);
}

TEST_F(TextureTest, ReloadAllTexturesUnloadsDetachesAndUploads)
{
    NotingTexture* a = Make();
    NotingTexture* b = Make();
    Tintscript::TexEnv user;
    user.SetTextureFromObject(b, nullptr, -1);
    const std::string ia = std::to_string(a->GetInstanceID());
    const std::string ib = std::to_string(b->GetInstanceID());

    // The flags are unload, upload and force. An upload alone leaves the users attached.
    Texture::ReloadAllTextures(false, true, false);
    EXPECT_EQ(TextureEvents(), (std::vector<std::string>{"L" + ib, "L" + ia}));
    EXPECT_EQ(user.GetTexture(), b);

    TextureEvents().clear();
    // A forced unload with no upload after it also detaches the users, so none keeps pointing at a
    // texture that has left the device.
    Texture::ReloadAllTextures(true, false, true);
    EXPECT_EQ(TextureEvents(), (std::vector<std::string>{"U" + ib + "f1", "U" + ia + "f1"}));
    EXPECT_EQ(user.GetTexture(), nullptr);
    EXPECT_EQ(b->GetUserCount(), 0);

    // The device's reload step reaches every texture the same way.
    TextureEvents().clear();
    // Same order as a reload through the master limit: an unforced unload and then an upload,
    // texture by texture.
    ReloadGraphicsResources(kReloadTextures);
    EXPECT_EQ(TextureEvents(), (std::vector<std::string>{"U" + ib + "f0", "L" + ib, "U" + ia + "f0", "L" + ia}));
}

TEST_F(TextureTest, UsersKeepTheirIndicesAndGetMipBiasAndScale)
{
    NotingTexture* texture = Make();
    Tintscript::TexEnv users[4];
    for (Tintscript::TexEnv& user : users)
        user.SetTextureFromObject(texture, nullptr, -1);
    // A user's index is its place in the texture's list, given out in order of registration.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(users[i].GetRegistrationIndex(), i);

    users[1].SetTextureFromObject(nullptr, nullptr, -1); // from the middle: the last one moves in
    EXPECT_EQ(users[1].GetTexture(), nullptr);
    // A detached user also reads 0, the same as the first registered one, so the index alone does
    // not tell whether a user is attached.
    EXPECT_EQ(users[1].GetRegistrationIndex(), 0);
    ASSERT_EQ(texture->GetUserCount(), 3);
    // The rule that removal rests on: the user at place i carries index i. Moving the last user
    // has to update its index as well.
    for (int i = 0; i < texture->GetUserCount(); ++i)
        EXPECT_EQ(texture->GetUser(i)->GetRegistrationIndex(), i);
    // users[3] has filled the gap at 1, so the list is now users[0], users[3], users[2].
    EXPECT_EQ(texture->GetUser(1), &users[3]);

    texture->SetMipMapBias(1.5f);
    // The new bias is passed on to attached users only; users[1] was detached and keeps 0.
    EXPECT_EQ(users[0].GetMipBias(), 1.5f);
    EXPECT_EQ(users[1].GetMipBias(), 0.0f);

    // A property of a material's sheet: the material hears of the texture's changes,
    // and the sheet's scale-offset vector follows the coordinate scale.
    struct Owner : Tintscript::PropertySheetOwner
    {
        int changes = 0;
        void OnPropertySheetChanged() override { ++changes; }
    } owner;
    Tintscript::PropertySheet sheet;
    sheet.SetOwner(&owner);
    const int mainTex = GetFastPropertyNameID("_MainTex");
    // The sheet's property joins as the fourth user, after the three that are left.
    sheet.SetTexture(mainTex, texture);
    sheet.SetTextureScale(mainTex, 2.0f, 3.0f);
    sheet.SetTextureOffset(mainTex, 0.25f, 0.5f);
    texture->SetMipMapBias(2.0f);
    // Exactly 1: the sheet's own setters above did not notify the owner, only the texture's change
    // did.
    EXPECT_EQ(owner.changes, 1);
    texture->SetUVScale(0.5f, 0.25f);
    texture->NotifyCoordinateScaleChanged();
    EXPECT_EQ(owner.changes, 2);
    // The scale is multiplied by the texture's coordinate scale, 2 * 0.5 = 1 and 3 * 0.25 = 0.75.
    // The offset passes through unchanged.
    EXPECT_EQ(sheet.GetVector(GetFastPropertyNameID("_MainTex_ST")), Vector4f(1.0f, 0.75f, 0.25f, 0.5f));

    // A stale index changes nothing.
    texture->RemoveTexEnvUser(&users[0], 2);
    EXPECT_EQ(texture->GetUserCount(), 4);
    EXPECT_EQ(users[0].GetTexture(), texture);
}

TEST(GLTextureSettings, ConsistencyClampsFilterAndWrap)
{
    struct Case
    {
        int filter, wrap, expectedFilter, expectedWrap;
    };
    // The filter is held to 0..2 and the wrap mode to 0..1: -3 becomes 0, 7 becomes 2 and a wrap
    // of 5 becomes 1.
    for (const Case c : {Case{-3, -1, 0, 0}, Case{2, 1, 2, 1}, Case{7, 5, 2, 1}, Case{1, 0, 1, 0}})
    {
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_WrapMode = c.wrap;
        // Far out of range on purpose: the consistency check leaves the anisotropy alone, which is
        // limited only when the settings are applied.
        settings.m_Aniso = -4;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_FilterMode, c.expectedFilter);
        EXPECT_EQ(settings.m_WrapMode, c.expectedWrap);
        EXPECT_EQ(settings.m_Aniso, -4);
    }
    // A newly constructed object has usable defaults without a call to Reset.
    GLTextureSettings defaults;
    EXPECT_EQ(defaults.m_FilterMode, 1);
    EXPECT_EQ(defaults.m_Aniso, 1);
    EXPECT_EQ(defaults.m_MipBias, 0.0f);
    EXPECT_EQ(defaults.m_WrapMode, 0);
}

TEST(GLTextureSettings, StoredAsFourConsecutiveValues)
{
    GLTextureSettings settings;
    settings.m_FilterMode = 2;
    settings.m_Aniso = 9;
    settings.m_MipBias = -1.25f;
    settings.m_WrapMode = 1;

    std::vector<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Attach(&writer);
    write.Transfer(settings, "m_TextureSettings");
    // The bytes are compared only after Finish has succeeded.
    ASSERT_TRUE(write.GetCachedWriter().Finish());
    // Little-endian words: 2, 9, the float's bits, 1.
    const uint8_t expected[16] = {2, 0, 0, 0, 9, 0, 0, 0, 0x00, 0x00, 0xA0, 0xBF, 1, 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    // Its defaults 1, 1, 0 and 0 all differ from the stored values, so a field that was not read
    // would show.
    GLTextureSettings back;
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().Attach(&reader, 0, bytes.size());
    read.Transfer(back, "m_TextureSettings");
    // The reader must end exactly at the end of the data: all 16 bytes used and none left over.
    EXPECT_EQ(read.GetCachedReader().Detach(), bytes.size());
    EXPECT_EQ(back.m_FilterMode, 2);
    EXPECT_EQ(back.m_Aniso, 9);
    EXPECT_EQ(back.m_MipBias, -1.25f);
    EXPECT_EQ(back.m_WrapMode, 1);

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, &settings, int(sizeof(settings)));
    // The same Transfer call now describes the fields instead of moving their values, so the tree
    // has to agree with the byte layout above.
    typeTree.Transfer(settings, "m_TextureSettings");
    const TypeTree& root = tree;
    EXPECT_EQ(root.m_Type, "GLTextureSettings");
    EXPECT_EQ(root.m_Name, "m_TextureSettings");
    const char* const names[4] = {"m_FilterMode", "m_Aniso", "m_MipBias", "m_WrapMode"};
    const char* const types[4] = {"int", "int", "float", "int"};
    // Asserted before the loop, because a fifth child would index past the two tables.
    ASSERT_EQ(root.m_Children.size(), 4u);
    int i = 0;
    for (const TypeTree& field : root.m_Children)
    {
        EXPECT_EQ(field.m_Name, names[i]);
        EXPECT_EQ(field.m_Type, types[i]);
        EXPECT_EQ(field.m_ByteSize, 4);
        ++i;
    }
}

TEST(TextureDimension, Names)
{
    const char* const names[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    // The dimension's number is the index into the table, so both have to keep the same order.
    for (int d = 0; d <= 5; ++d)
        EXPECT_STREQ(TextureDimensionName(d), names[d]);
    // The first number past the table gives an empty string, not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(TextureDimensionName(6), "");
}
