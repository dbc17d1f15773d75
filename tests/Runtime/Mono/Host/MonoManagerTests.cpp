// The manager's load of the data folder's assemblies, class lookups, the engine
// class tables and the common script classes.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "HostTestEnvironment.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"

namespace
{
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}

TEST(MonoManagerLoad, PresentAssembliesLoadAndMissingOneIsSkippedSilently)
{
    MonoManager& manager = HostManager();
    EXPECT_NE(manager.GetAssemblyImage(kHostEngineIndex), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(kHostScriptsIndex), nullptr);
    // The reserved slot is never loaded, and an absent assembly is not an error.
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(kHostMissingIndex), nullptr);
    // The saved load console is used instead of the live log, which other tests clear; this keeps
    // the result independent of their order.
    EXPECT_FALSE(Contains(HostLoadConsole(), "MissingScripts"));
    EXPECT_FALSE(Contains(HostLoadConsole(), "NorvaEditor"));

    EXPECT_TRUE(Contains(HostLoadConsole(), "Begin MonoManager ReloadAssembly\n"));
    EXPECT_TRUE(Contains(HostLoadConsole(),
                         "Loading " + HostDataFolder() + "/Managed/MonoHostTestScripts.dll into Norva Child Domain\n"));
    EXPECT_TRUE(Contains(HostLoadConsole(), "- Completed reload, in "));
    // The engine module's exception catcher is registered by every load of the engine module.
    EXPECT_GE(HostCatcherSubscriptions(), 1);
}

TEST(MonoManagerLoad, CorruptAssemblyGivesBothReportsWithTheRelativePath)
{
    EXPECT_EQ(HostManager().GetAssemblyImage(kHostCorruptIndex), nullptr);
    // One failure leaves two reports: a plain line, and an error with its location, which
    // HostConsole has joined to one line.
    EXPECT_TRUE(Contains(HostLoadConsole(), "Failed loading assembly Managed/Corrupt.dll\n"));
    EXPECT_TRUE(
        Contains(HostLoadConsole(),
                 "Loading script assembly \"Managed/Corrupt.dll\" failed! (Filename: Runtime/Mono/MonoManager Line: 1137)"));
}

TEST(MonoManagerLoad, AssemblyNameLeavingTheFolderIsRefusedAsAFailedLoad)
{
    // Outside.dll is a valid assembly one folder up; the name alone keeps it out.
    ASSERT_TRUE(IsFileCreated(HostDataFolder() + "/Outside.dll"));
    // A null image alone would prove little, since an absent file gives one as well; that is why
    // the file's presence is asserted first.
    EXPECT_EQ(HostManager().GetAssemblyImage(kHostOutsideIndex), nullptr);
    // The refusal is reported with the same words as the corrupt file's failure, but the line that
    // announces a load into the domain must be missing.
    EXPECT_TRUE(Contains(HostLoadConsole(), "Loading script assembly \"Managed/../Outside.dll\" failed!"));
    EXPECT_FALSE(Contains(HostLoadConsole(), "Outside.dll into Norva Child Domain"));
}

TEST(MonoManagerLoad, FileNamesFromTheDataMustBePlain)
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    // A plain name has no separator of either kind, is not empty and is not ".."; further dots
    // inside, as in My.Game.dll, are fine. The backslash is refused even where the platform does
    // not treat it as a separator.
    const Case cases[] = {
        {"Game.dll", true},       {"My.Game.dll", true}, {"../Game.dll", false},   {"sub/Game.dll", false},
        {"sub\\Game.dll", false}, {"..", false},         {"/etc/Game.dll", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeAssemblyFileName(c.name), c.safe) << c.name;
    // The explicit length of 14 keeps the zero byte in the string: 8 characters of Game.dll, the
    // zero and 5 more. A check that stopped at the zero would see a good name.
    EXPECT_FALSE(IsSafeAssemblyFileName(std::string("Game.dll\0/../x", 14)));
}

TEST(MonoManagerLoad, ScriptAssemblyMaskFollowsTheFilesPresent)
{
    MonoManager::AssemblyMask mask = HostManager().BuildScriptAssemblyMask();
    ASSERT_EQ(mask.size(), 6u);
    // The mask has one flag for each assembly name, in index order. A flag says that a load is to
    // be tried, not that it works: Corrupt.dll is set because its file exists.
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[kHostScriptsIndex]);
    EXPECT_FALSE(mask[kHostMissingIndex]);
    EXPECT_TRUE(mask[kHostCorruptIndex]);
    // Refused names stay in the mask so that the load reports them.
    EXPECT_TRUE(mask[kHostOutsideIndex]);
}

TEST(MonoManagerLookup, ClassesByAssemblyNamespaceAndName)
{
    MonoManager& manager = HostManager();
    ScriptingClassPtr thrower = manager.GetClassInAssembly("MonoHostTestScripts.dll", "HostTests", "Thrower");
    ASSERT_NE(thrower, nullptr);
    EXPECT_STREQ(GetScriptingClassName(thrower), "Thrower");

    // The core library by its file name, an already loaded assembly by its name.
    EXPECT_EQ(manager.GetClassInAssembly("mscorlib.dll", "System", "String"), mono_get_string_class());
    EXPECT_EQ(manager.GetClassInAssembly("mscorlib", "System", "String"), mono_get_string_class());
    EXPECT_EQ(manager.GetClassInAssembly("NorvaEngine", "NorvaEngine", "Object"), HostEngineClass("Object"));
    // Three ways to miss give the same null: a name that is not in the list, a listed assembly
    // that did not load, and a loaded one without the class.
    EXPECT_EQ(manager.GetClassInAssembly("NotLoaded.dll", "HostTests", "Thrower"), nullptr);
    EXPECT_EQ(manager.GetClassInAssembly("MissingScripts.dll", "HostTests", "Thrower"), nullptr);
    EXPECT_EQ(manager.GetClassInAssembly("MonoHostTestScripts.dll", "HostTests", "NoSuchClass"), nullptr);

    // The search over all assemblies includes Mono's core library, as the lookup of Int32 shows.
    EXPECT_EQ(manager.FindClassInAllAssemblies("HostTests", "Thrower"), thrower);
    EXPECT_EQ(manager.FindClassInAllAssemblies("System", "Int32"), mono_get_int32_class());
    EXPECT_EQ(manager.GetAssemblyIndex("MonoHostTestScripts.dll"), kHostScriptsIndex);
    EXPECT_EQ(manager.GetAssemblyIndex("Other.dll"), -1);
    // Goes from index to image and back, so the two directions must agree.
    EXPECT_EQ(manager.GetImageIndex(manager.GetAssemblyImage(kHostScriptsIndex)), kHostScriptsIndex);
    EXPECT_NE(FindEngineMethodByClassName("StackTraceUtility", "SetProjectFolder"), nullptr);
    EXPECT_EQ(FindEngineMethodByClassName("NoSuchClass", "Method"), nullptr);
}

TEST(MonoManagerLookup, EngineModuleClassLookupReportsMissingClassUnlessOptional)
{
    // The check below expects a completely empty log after one successful lookup and one optional
    // miss. The same class is then asked for as required, which must report it, so that call has
    // to come last.
    HostLog().Clear();
    EXPECT_NE(HostManager().GetEngineScriptingClass("GameObject", false), nullptr);
    // An engine class the engine module has no script class for.
    EXPECT_EQ(HostManager().GetEngineScriptingClass("HaloManager", true), nullptr);
    EXPECT_EQ(HostConsole(), "");
    EXPECT_EQ(HostManager().GetEngineScriptingClass("HaloManager", false), nullptr);
    EXPECT_NE(HostConsole().find("Mono Class HaloManager couldn't be found! This might lead to random crashes later on! "
                                 "(Filename:  Line: 1660)"),
              std::string::npos);
}

TEST(ScriptingManagerTables, EngineClassesMapToTheirManagedClassOrTheNearestBase)
{
    MonoManager& manager = HostManager();
    ScriptingClassPtr managedObject = HostEngineClass("Object");
    // The table is indexed by engine class ID, here 0 for Object, 1 for GameObject and 49 for
    // TextAsset.
    EXPECT_EQ(manager.GetCommonClass(0), managedObject);
    EXPECT_EQ(manager.GetCommonClass(1), HostEngineClass("GameObject"));
    EXPECT_EQ(manager.GetCommonClass(49), HostEngineClass("TextAsset"));
    // No managed class of its own: the nearest base's, down to "Object".
    EXPECT_EQ(manager.GetCommonClass(130), managedObject); // NamedObject
    EXPECT_EQ(manager.GetCommonClass(116), managedObject); // MonoManager
    EXPECT_EQ(manager.GetCommonClass(8), HostEngineClass("Behaviour"));
    EXPECT_EQ(manager.GetCommonClass(20), HostEngineClass("Camera"));
    EXPECT_EQ(manager.GetCommonClass(125), HostEngineClass("Behaviour")); // HaloLayer: Behaviour's
    EXPECT_EQ(manager.GetCommonClass(45), HostEngineClass("Skybox"));

    // The reverse lookup does not fall back to a base class. Thrower has no entry and gives -1,
    // which callers must tell from 0, the ID of Object.
    EXPECT_EQ(manager.ScriptingClassToClassID(HostEngineClass("GameObject")), 1);
    EXPECT_EQ(manager.ScriptingClassToClassID(managedObject), 0);
    EXPECT_EQ(manager.ScriptingClassToClassID(HostScriptClass("Thrower")), -1);
    // Only classes named exactly like an engine class have a reverse entry; each class once.
    const ScriptingManager::ClassToClassIDList& pairs = manager.GetScriptingClassToClassID();
    // Strictly rising keys show two things at once: the list is sorted, as a binary search needs
    // it, and no class occurs twice. Starting at 1 gives the first comparison a predecessor.
    for (size_t i = 1; i < pairs.size(); ++i)
        EXPECT_LT(pairs[i - 1].first, pairs[i].first);
    ASSERT_NE(GetClassIDToVTableTable(), nullptr);
    // The table holds vtables under the same class IDs as the common classes, so entry 1 must lead
    // back to GameObject.
    EXPECT_EQ(mono_vtable_class(GetClassIDToVTableTable()[1]), HostEngineClass("GameObject"));
}

TEST(ScriptingManagerTables, ManagedClassToEngineClassID)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int classID;
    };
    // Unlike ScriptingClassToClassID, this lookup also finds an ID for script classes: they get
    // 114, which MonoBehaviour and ScriptableObject share. Thrower and String are no engine
    // classes or scripts and give -1.
    const Case cases[] = {
        {HostScriptClass("MyScript"), 114},
        {HostEngineClass("MonoBehaviour"), 114},
        {HostEngineClass("ScriptableObject"), 114},
        {HostEngineClass("GameObject"), 1},
        {HostEngineClass("TextAsset"), 49},
        // Named like the Transform class but a script: its parent decides.
        {HostScriptClass("Transform"), 114},
        {HostScriptClass("Thrower"), -1},
        {mono_get_string_class(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassIDForScriptingClass(c.klass), c.classID) << GetScriptingClassName(c.klass);
}

TEST(CommonScriptingClassesTable, FilledFromTheModulesAndReportedWhenRequiredAndMissing)
{
    MonoManager& manager = HostManager();
    const CommonScriptingClasses& table = manager.GetCommonClasses();
    EXPECT_EQ(table.monoBehaviour, HostEngineClass("MonoBehaviour"));
    EXPECT_EQ(table.engineObject, HostEngineClass("Object"));
    EXPECT_EQ(table.string, mono_get_string_class());
    EXPECT_EQ(table.iEnumerator, mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator"));
    EXPECT_EQ(table.floatSingleArray, mono_array_class_get(mono_get_single_class(), 1));
    EXPECT_EQ(table.enumClass, mono_get_enum_class());
    EXPECT_FALSE(table.extractStringFromExceptionInternal.IsNull());
    EXPECT_FALSE(table.iEnumeratorMoveNext.IsNull());
    EXPECT_FALSE(table.iDisposableDispose.IsNull());
    EXPECT_EQ(table.coroutine, HostEngineClass("Coroutine"));
    EXPECT_EQ(table.collision, HostEngineClass("Collision"));

    // Missing required entries are reported once each at fill time; optional ones never.
    CommonScriptingClasses refilled;
    // A second table is filled so that the reports can be observed without touching the manager's
    // own. The log is cleared first, or reports from an earlier fill would be counted too.
    HostLog().Clear();
    FillCommonScriptingClasses(refilled);
    // The space at the end of the searched text closes the type name, so a longer name with the
    // same beginning is not counted. The report is due because SetUp registers a gamecenter module
    // while the engine assembly lacks the class.
    EXPECT_EQ(CountHostConsole("Unable to find type [NorvaEngine.dll]NorvaEngine.SocialPlatforms.GameCenter.GcAchievementData "),
              1);
    EXPECT_EQ(CountHostConsole("Coroutine"), 0);
    EXPECT_EQ(CountHostConsole("]NorvaEngine.Collision "), 0);
    EXPECT_EQ(CountHostConsole("ADBannerView"), 0);
    EXPECT_EQ(CountHostConsole("Mono Class HideInInspector couldn't be found!"), 1);
    // Classes and methods of modules that are not in this build are silent.
    for (const char* name : {"GUIStyle", "AnimationCurve", "UIVertex", "BeginGUI", "DoSendMouseEvents"})
        EXPECT_EQ(CountHostConsole(name), 0) << name;

    // Clearing and filling again gives the same handles.
    ClearCommonScriptingClasses(refilled);
    // A cleared class handle is a null pointer, while a method handle is asked through IsNull.
    EXPECT_EQ(refilled.engineObject, nullptr);
    EXPECT_TRUE(refilled.extractStringFromExceptionInternal.IsNull());
    FillCommonScriptingClasses(refilled);
    EXPECT_EQ(refilled.engineObject, table.engineObject);
    EXPECT_EQ(refilled.extractStringFromExceptionInternal, table.extractStringFromExceptionInternal);
    EXPECT_EQ(refilled.string, table.string);
}

TEST(MonoManagerLoad, ProjectFolderIsHandedToTheStackTraceUtility)
{
    ScriptingClassPtr utility = HostEngineClass("StackTraceUtility");
    MonoClassField* field = mono_class_get_field_from_name(utility, "projectFolder");
    ASSERT_NE(field, nullptr);
    // For a static field of a reference type Mono hands out the object pointer itself, so the
    // variable is a MonoString pointer whose address is passed.
    MonoString* folder = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), utility), field, &folder);
    // HostDataFolder has no slash at its end; the folder handed to the utility must have one.
    EXPECT_EQ(ScriptingStringToStdString(folder), HostDataFolder() + "/");
}

TEST(MonoManagerLoad, SecondLoadIsReportedButProceeds)
{
    MonoManager& manager = HostManager();
    ScriptingClassPtr thrower = HostScriptClass("Thrower");
    // The present count is the base because a load adds a subscription, and how many loads came
    // before depends on the tests already run. For the same reason the first load test asks for at
    // least one.
    int registrations = HostCatcherSubscriptions();
    HostLog().Clear();
    manager.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(HostCatcherSubscriptions(), registrations + 1);
    EXPECT_EQ(CountHostConsole("Reload Assembly may not be called multiple times in the player (Filename:  Line: 1301)"), 1);
    EXPECT_NE(manager.GetAssemblyImage(kHostScriptsIndex), nullptr);
    // An unchanged handle shows that the second load kept the class in place, so handles taken
    // before it can still be used.
    EXPECT_EQ(HostScriptClass("Thrower"), thrower);
    EXPECT_EQ(manager.GetCommonClass(1), HostEngineClass("GameObject"));
}

TEST(MonoManagerLoad, MaskOfTheEngineModuleAlone)
{
    std::vector<std::string> saved = HostManager().GetAssemblyNames();
    // GetAssemblyNames gives access to the manager's own list, so it is changed in place for one
    // call. It is put back before the check, which leaves the shared manager as it was even when
    // the check fails.
    HostManager().GetAssemblyNames().assign(1, "NorvaEngine.dll");
    MonoManager::AssemblyMask mask = HostManager().BuildScriptAssemblyMask();
    HostManager().GetAssemblyNames() = saved;
    EXPECT_EQ(mask, MonoManager::AssemblyMask{true});
}

namespace
{
// An independent reader of the manager's binary form (little-endian, 4-byte alignment).
struct ByteReader
{
    // Held by reference, so the vector must outlive the reader; the position beside it is that of
    // the next unread byte.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;

    int32_t Int()
    {
        // The low byte comes first: 06 00 00 00 gives 6. Reading with the vector's at() throws
        // past the end instead of returning stray memory.
        int32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<int32_t>(bytes.at(at++)) << (8 * i);
        return value;
    }
    std::string String()
    {
        int32_t length = Int();
        std::string text(bytes.begin() + at, bytes.begin() + at + length);
        // Skips the padding up to the next multiple of 4: the 15 characters of NorvaEngine.dll
        // take 16 bytes, and the 18 of MissingScripts.dll take 20.
        at += (length + 3) / 4 * 4;
        return text;
    }
};

void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}

TEST(MonoManagerTransfer, BinaryFormIsTheScriptSetThenTheNameArray)
{
    MonoManager& manager = HostManager();
    std::vector<uint8_t> original;
    SerializeObjectToBytes(manager, original, 0);
    ByteReader reader{original};
    EXPECT_EQ(reader.Int(), 0); // no scripts
    ASSERT_EQ(reader.Int(), 6);
    for (const char* name : kHostAssemblyNames)
        EXPECT_EQ(reader.String(), name);
    // Nothing may be left over, so the set and the array are the whole form.
    EXPECT_EQ(reader.at, original.size());

    // References in memory are instance IDs; duplicates collapse into the ordered set.
    std::vector<uint8_t> crafted;
    // Announces three references of two words each, an instance ID and a zero, with 50 given
    // twice.
    AppendInt(crafted, 3);
    for (int32_t id : {50, 30, 50})
    {
        AppendInt(crafted, id);
        AppendInt(crafted, 0);
    }
    // The first 4 bytes of the original are its script count of 0, which the crafted part
    // replaces. The name array follows unchanged, so the manager still has its six names after
    // reading.
    crafted.insert(crafted.end(), original.begin() + 4, original.end());
    DeserializeObjectFromBytes(manager, crafted, 0);
    EXPECT_EQ(manager.GetRuntimeScripts(), (std::set<InstanceID>{30, 50}));
    EXPECT_EQ(manager.GetAssemblyNames().size(), 6u);

    std::vector<uint8_t> rewritten;
    SerializeObjectToBytes(manager, rewritten, 0);
    ByteReader again{rewritten};
    // The set is written in rising order without the duplicate: 50, 30, 50 went in, and a count of
    // 2, then 30 and 50 come out, with a zero word between the IDs.
    EXPECT_EQ(again.Int(), 2);
    EXPECT_EQ(again.Int(), 30);
    EXPECT_EQ(again.Int(), 0);
    EXPECT_EQ(again.Int(), 50);

    // Reading the original form again empties the script set of the shared manager; the script
    // lookup test below counts on starting from an empty one.
    DeserializeObjectFromBytes(manager, original, 0);
    EXPECT_TRUE(manager.GetRuntimeScripts().empty());
}

TEST(ScriptingManagerScripts, LookupDropsDestroyedScriptsOnTheWay)
{
    MonoManager& manager = HostManager();
    Object* gone = ProduceObject(49, 0, kMemTextAsset, kCreateObjectDefault);
    Object* kept = ProduceObject(49, 0, kMemTextAsset, kCreateObjectDefault);
    manager.RegisterRuntimeScript(gone);
    manager.RegisterRuntimeScript(kept);
    manager.RegisterRuntimeScript(kept);
    // Two entries after three calls: registering the same script again adds nothing, because the
    // set holds instance IDs.
    EXPECT_EQ(manager.GetRuntimeScripts().size(), 2u);
    // The ID has to be read while the object still exists.
    InstanceID goneID = gone->GetInstanceID();
    DestroyObject(gone);
    // Plain text assets name no script class: nothing matches, the dead entry goes.
    EXPECT_EQ(manager.FindRuntimeScript("Anything"), nullptr);
    // Destroying an object does not take its ID out of the set; the lookup removes it when it
    // finds no object behind it. The entry of the living asset stays, although its name did not
    // match.
    EXPECT_EQ(manager.GetRuntimeScripts(), (std::set<InstanceID>{kept->GetInstanceID()}));
    EXPECT_EQ(manager.GetRuntimeScripts().count(goneID), 0u);
    DestroyObject(kept);
    EXPECT_EQ(manager.FindRuntimeScript("Anything"), nullptr);
    EXPECT_TRUE(manager.GetRuntimeScripts().empty());

    // A second cache under a key keeps the first.
    MonoScriptCache* first = reinterpret_cast<MonoScriptCache*>(0x10);
    MonoScriptCache* second = reinterpret_cast<MonoScriptCache*>(0x20);
    // An unknown key gives null. The made-up addresses serve as markers that are compared and not
    // followed by this test.
    EXPECT_EQ(manager.FindScriptCache(7), nullptr);
    manager.RegisterScriptCache(7, first);
    manager.RegisterScriptCache(7, second);
    EXPECT_EQ(manager.FindScriptCache(7), first);
}

TEST(ScriptRuntimeStart, FoldersArePrintedAndKeptForThePlatformCheck)
{
    const std::string managed = HostDataFolder() + "/Managed";
    EXPECT_EQ(HostStartConsole(), "Mono path[0] = '" + managed + "'\nMono config path = '" + managed + "'\n");
    EXPECT_EQ(GetPlatformAssemblyPaths(), std::vector<std::string>{managed});

    HostLog().Clear();
    // Either kind of slash may separate the folder from the file name, while a bare file name
    // belongs to no folder and does not count. The exact comparison below also fixes that a call
    // prints one line, in call order.
    EXPECT_TRUE(IsPlatformAssemblyPath((managed + "/Game.dll").c_str()));
    std::string windowsStyle = managed + "\\Game.dll";
    EXPECT_TRUE(IsPlatformAssemblyPath(windowsStyle.c_str()));
    EXPECT_FALSE(IsPlatformAssemblyPath("/elsewhere/Game.dll"));
    EXPECT_FALSE(IsPlatformAssemblyPath("Game.dll"));
    EXPECT_EQ(HostConsole(), "Platform assembly: " + managed +
                                 "/Game.dll (this message is harmless)\n"
                                 "Platform assembly: " +
                                 windowsStyle +
                                 " (this message is harmless)\n"
                                 "Non platform assembly: /elsewhere/Game.dll (this message is harmless)\n"
                                 "Non platform assembly: Game.dll (this message is harmless)\n");
}
