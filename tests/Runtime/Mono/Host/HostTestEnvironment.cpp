// Starts the script runtime once for the whole test process, through the host,
// on a data folder made for the run.
#include "HostTestEnvironment.h"

#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tools/DataWriter/DataWriter.h"
#include "tools/DataWriter/SampleClasses.h"

// The positions match the index enum in the header and the manager's assembly indices, so the
// order must stay. Names 0, 2 and 4 get a file in the Managed folder, 1 and 3 stay absent, and 5
// points to a file one folder up.
const char* const kHostAssemblyNames[6] = {
    "NorvaEngine.dll", "NorvaEditor.dll", "MonoHostTestScripts.dll", "MissingScripts.dll", "Corrupt.dll", "../Outside.dll",
};

namespace
{
// Holds a capture from SetUp to TearDown only, so HostLog and HostConsole may be called just in
// between.
std::optional<LogCapture> gLog;
// This and the next string are copies taken during SetUp, since tests clear the log before their
// own checks.
std::string gLoadConsole;
std::string gStartConsole;
std::string gDataFolder;
MonoManager* gManager = nullptr;

// Raises what the managed probe asks for; the frame owns nothing when it raises.
void NativeRaise(int kind, MonoString* message)
{
    // The text moves to a stack buffer and the Mono string is freed before anything raises,
    // because a raise leaves this function without reaching later lines. Text longer than 8191
    // bytes is cut.
    char text[8192];
    char* utf8 = mono_string_to_utf8(message);
    snprintf(text, sizeof(text), "%s", utf8);
    mono_free(utf8);
    // Cases 0 to 5 need no break since their calls do not come back. Case 7 records its exception
    // and returns normally, and case 8 passes a valid pointer, which must raise nothing.
    switch (kind)
    {
    case 0:
        RaiseNullException("%s", text);
    case 1:
        RaiseArgumentException("%s", text);
    case 2:
        RaiseOutOfRangeException("%s", text);
    case 3:
        RaiseSecurityException("%s", text);
    case 4:
        RaiseNorvaException("%s", text);
    case 5:
        RaiseNullExceptionObject(nullptr);
    case 6:
        CheckNotNullOrRaise(static_cast<int*>(nullptr));
        return;
    case 7:
        SetPendingScriptingException("System", "InvalidOperationException", "%s", text);
        return;
    case 8:
        CheckNotNullOrRaise(&kind);
        return;
    default:
        return;
    }
}

// The probe's call, entered through the registry like a module's table.
const InternalCallEntry kHostTestInternalCalls[] = {
    NORVA_BINDING("HostTests.RaiseProbe::Raise", NativeRaise),
};

const ModuleDescription kHostTestModule = {
    .name = "host-tests",
    .internalCalls = kHostTestInternalCalls,
};

// Stand-ins for two modules whose managed classes the engine assembly must then
// hold: their missing classes are reported, those of modules not built are not.
const ModuleDescription kGameCenterStandIn = {.name = "gamecenter"};
const ModuleDescription kSerializationSupportStandIn = {.name = "serializationsupport"};

void CopyFile(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class HostEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();

        EngineOptions options;
        options.standInModules = {&kHostTestModule, &kGameCenterStandIn, &kSerializationSupportStandIn};
        options.registerStandInClasses = &RegisterSampleClassCallbacks;
        ASSERT_TRUE(InitializeEngine(options));

        // mkdtemp writes the unique name over the trailing X's, so this must be a writable array,
        // not a pointer to a literal.
        char folderTemplate[] = "/tmp/norva-mono-host-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        gDataFolder = folderTemplate;
        const std::string managed = gDataFolder + "/Managed";
        std::filesystem::create_directories(managed);
        const std::string built = NORVA_HOST_MANAGED_DIR;
        // The .mdb file beside an assembly holds its debug symbols, from which Mono takes source
        // files and line numbers for stack traces.
        for (const char* file : {"MonoHostTestScripts.dll", "MonoHostTestScripts.dll.mdb"})
            CopyFile(built + "/" + file, managed + "/" + file);
        const std::string engine = NORVA_HOST_ENGINE_ASSEMBLY;
        CopyFile(engine, managed + "/NorvaEngine.dll");
        CopyFile(engine + ".mdb", managed + "/NorvaEngine.dll.mdb");
        // The file has to exist: an absent assembly is skipped silently, while a present but
        // unreadable one is reported. The temporary stream closes at the end of the statement, so
        // the text is written out before the load.
        std::ofstream(managed + "/Corrupt.dll") << "MZ this is not an assembly";
        // A real assembly outside the folder: only the name check keeps it out.
        CopyFile(built + "/MonoHostTestScripts.dll", gDataFolder + "/Outside.dll");
        SetBaseDirectory(gDataFolder);

        // The manager is written to "mainData" through the data-folder writer ...
        std::string description = "file mainData version 9\nobject 1 MonoManager\ncount 0\ncount 6\n";
        // The first count above is the manager's empty script set and the second its assembly
        // names, in the order of its serialized form; the names follow in index order.
        for (const char* name : kHostAssemblyNames)
            description += std::string("string \"") + name + "\"\n";
        std::string error;
        ASSERT_TRUE(WriteDataFolder(description, gDataFolder, error)) << error;

        gLog->Clear();
        ASSERT_TRUE(InitializeScriptRuntime({managed}, managed));
        gStartConsole = HostConsole();

        // ... and read back like the player reads its global managers, which loads the assemblies.
        gLog->Clear();
        // Local ID 1 is the number that the description above gives to the object.
        InstanceID managerID = GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", 1);
        gManager = static_cast<MonoManager*>(GetPersistentManager().LoadObject(managerID));
        gLoadConsole = HostConsole();
        ASSERT_NE(gManager, nullptr);
        ASSERT_EQ(GetMonoManagerPtr(), gManager);
        ASSERT_EQ(gManager->GetAssemblyCount(), 6);
    }

    void TearDown() override
    {
        // The shutdown reverses the start: the manager goes while the runtime that its classes
        // belong to is still up, then the runtime, then the engine. The capture ends after them so
        // that it still receives what they print.
        DestroyObject(gManager);
        gManager = nullptr;
        CleanupScriptRuntime();
        CleanupEngine();
        gLog.reset();
        std::error_code ignored;
        std::filesystem::remove_all(gDataFolder, ignored);
    }
};

// The variable exists for its initializer, which registers the environment before main runs the
// tests; the test framework takes ownership of the object.
const ::testing::Environment* const gHostEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}

LogCapture& HostLog() { return *gLog; }

std::string HostConsole()
{
    // Entries whose text ends in a line feed put their location on a line of its
    // own; show every entry on one line.
    std::string console = gLog->Console();
    const std::string split = "\n \n(Filename: ";
    // The replacement contains no line feed, so the search can go on from the same position
    // without finding it again. An entry that ends in "failed!" and a line feed becomes "failed!
    // (Filename: ...".
    for (size_t at = console.find(split); at != std::string::npos; at = console.find(split, at))
        console.replace(at, split.size(), " (Filename: ");
    return console;
}

int CountHostConsole(const std::string& text)
{
    std::string console = HostConsole();
    int count = 0;
    for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + 1))
        ++count;
    return count;
}

std::string HostDataFolder() { return gDataFolder; }
MonoManager& HostManager() { return *gManager; }
const std::string& HostLoadConsole() { return gLoadConsole; }
const std::string& HostStartConsole() { return gStartConsole; }

ScriptingClassPtr HostScriptClass(const char* name)
{
    return gManager->GetClassInAssembly(kHostAssemblyNames[kHostScriptsIndex], "HostTests", name);
}

ScriptingClassPtr HostEngineClass(const char* name)
{
    return gManager->GetClassInAssembly(kHostAssemblyNames[kHostEngineIndex], "NorvaEngine", name);
}

ScriptingMethod HostMethod(ScriptingClassPtr klass, const char* name, int parameterCount)
{
    return FindScriptingMethod(klass, name, parameterCount, 0);
}

std::string HostThrowerSourcePath() { return std::string(NORVA_HOST_SOURCE_DIR) + "/Managed/Scripts/Thrower.cs"; }

int HostThrowSiteLine()
{
    // Searching for the mark keeps the expected line right when the script is edited. Lines count
    // from 1, and -1 means that the mark is absent or the file could not be opened.
    std::ifstream source(HostThrowerSourcePath());
    std::string line;
    for (int number = 1; std::getline(source, line); ++number)
    {
        if (line.find("THROW-SITE") != std::string::npos)
            return number;
    }
    return -1;
}

int ReadStaticInt(ScriptingClassPtr klass, const char* field)
{
    // The field must exist and be a 32-bit int, since Mono writes as many bytes to this address as
    // the field's type has.
    int value = 0;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), mono_class_get_field_from_name(klass, field),
                                &value);
    return value;
}

int HostCatcherSubscriptions()
{
    MonoObject* exception = nullptr;
    MonoObject* count =
        mono_runtime_invoke(HostMethod(HostScriptClass("CatcherProbe"), "Subscriptions", 0).method, nullptr, nullptr, &exception);
    // A managed exception arrives through the last argument instead of leaving the call, and the
    // int comes back boxed. The result -1 marks a failed call, as a number of subscriptions cannot
    // be negative.
    return exception == nullptr && count != nullptr ? *static_cast<int*>(mono_object_unbox(count)) : -1;
}
