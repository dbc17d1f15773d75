// MonoManager: assembly loading from the "Managed" folder, class lookups, the
// class-ID vtable table, stack-trace post-processing and the serialized form.
#include "Runtime/Mono/MonoManager/MonoManager.h"

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/MonoManager/internal/ReloadNeighbours.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
// The file and lines the log reports of this file carry; logs and tests rely on them.
const char kLogFile[] = "Runtime/Mono/MonoManager";
constexpr int kReloadAssemblyTwiceLine = 1301;
constexpr int kLeftScriptComponentsLine = 1581;
constexpr int kLeftScriptAssetsLine = 1582;
constexpr int kMissingEngineClassLine = 1660;
constexpr int kAssemblyLoadFailedLine = 1137;

const char kManagedFolder[] = "Managed";

// The data of the class-ID-to-vtable table while it is built; wrapper creation reads it.
ScriptingVTablePtr* gClassIDToVTable = nullptr;

uint64_t NowNanoseconds()
{
    // The steady clock never runs backwards, so the difference of two readings is a valid duration
    // even if the system time is changed during a reload. A single reading has no meaning as a
    // time of day.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// A reference to a script asset as m_Scripts serializes it.
struct ScriptReference
{
    InstanceID instanceID = 0;

    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(instanceID);
    }
};

// m_Scripts: an ordered set, serialized as an array of references.
struct ScriptReferenceSet
{
    // A reference, not a copy: reading through this wrapper changes the manager's own set.
    std::set<InstanceID>& scripts;
};
}

template<>
struct SerializeTraits<ScriptReference>
{
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(ScriptReference& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<>
struct SerializeTraits<ScriptReferenceSet>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(ScriptReferenceSet& data, TransferFunction& transfer)
    {
        // The set's elements cannot be edited in place, so the IDs go through a vector. Iterating
        // the set gives ascending order, which makes the written array the same for the same
        // contents.
        std::vector<ScriptReference> references;
        for (InstanceID id : data.scripts)
            references.push_back(ScriptReference{id});
        transfer.TransferSTLStyleArray(references);

        // Whether the vector may hold new values is known at compile time for ordinary transfers,
        // but the remap transfer decides it at run time. When nothing was read the set is left
        // alone.
        bool changed = false;
        if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
            changed = transfer.IsReadingPPtr();
        else
            changed = TransferFunction::IsReading();
        if (changed)
        {
            // Duplicates collapse.
            data.scripts.clear();
            // An array of 5, 3, 5 ends up as the set 3, 5, so writing it again gives two entries
            // instead of three.
            for (const ScriptReference& reference : references)
                data.scripts.insert(reference.instanceID);
        }
    }
};

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode)
{
}

MonoManager::~MonoManager()
{
    // The global is cleared only if it still points into this manager's vector, so destroying one
    // manager does not take away a table that another has published.
    if (gClassIDToVTable == m_ClassIDToVTable.data())
        gClassIDToVTable = nullptr;
}

int MonoManager::ReleaseMainThreadResources()
{
    // Dropped without the ownership test of the destructor, and before the base class releases its
    // part, so wrapper creation no longer finds the table during the teardown.
    gClassIDToVTable = nullptr;
    SetLogPreprocessCallback(nullptr);
    Super::ReleaseMainThreadResources();
    return 1;
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Wraps m_Scripts by reference so that the traits above serialize it. The order of the
    // transfers in this method is the order of the serialized fields.
    ScriptReferenceSet scripts{m_Scripts};
    transfer.Transfer(scripts, "m_Scripts");
    // The remap pass deals only with object references; the assembly names hold none, so it ends
    // here.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A manager read from a file while no script runtime runs (a tool, or a file
    // that should hold none) has nothing to load its assemblies into.
    if (mono_get_root_domain() == nullptr)
    {
        LogError("The script runtime is not running: the script assemblies were not loaded", __LINE__);
        return;
    }
    // The reload has two halves that share this state. The first drops the old script data and
    // loads the engine assembly; the second loads the script assemblies and rebuilds the tables.
    // If the first fails, the second must not run, as its lookups need the engine image.
    ReloadState state;
    if (BeginReloadAssembly(state) == kReloadFailed)
        return;
    AssemblyMask mask = BuildScriptAssemblyMask();
    EndReloadAssembly(state, mask);
}

MonoManager::ReloadResult MonoManager::BeginReloadAssembly(ReloadState& state)
{
    PrintConsole("Begin MonoManager ReloadAssembly\n");
    // No object may be read while the scripts are rebuilt.
    WaitForAndStopBackgroundLoading();
    // Read back in EndReloadAssembly to print how long both halves took.
    state.startTimeNanoseconds = NowNanoseconds();
    RemoveLogEntriesWithIdentifier(GetInstanceID());
    // Emptied so that an assembly which fails again in this reload is reported again; within one
    // reload ReportScriptAssemblyNotLoaded logs a name once.
    m_ReportedAssemblies.clear();

    // Entries mean that an earlier reload got as far as loading. This only logs, and the reload
    // goes on. A failed reload also counts, since its cleanup sets the entries to null but keeps
    // the vector's size.
    if (!m_ScriptImages.empty())
        LogError("Reload Assembly may not be called multiple times in the player", kReloadAssemblyTwiceLine);

    // The IDs are collected first and resolved one at a time, so releasing an instance does not
    // disturb a walk over the live objects. Instances go before the wrappers, classes and images
    // they depend on.
    FindAllDerivedObjectIDs(kClassMonoBehaviour, &state.scriptComponentIDs, false);
    for (InstanceID id : state.scriptComponentIDs)
        ReleaseScriptComponentInstance(DereferencePPtr(id));

    // The remaining native objects may still cache a managed wrapper. Each cache is cleared so
    // that no object goes on using a wrapper from before the reload.
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassObject, &objects, false);
    for (Object* object : objects)
    {
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);
    }

    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    m_ClassAttributes.clear();
    // Besides dropping the old images, this makes LoadAssemblies load the engine assembly again,
    // because it skips an engine entry that is not null.
    std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
    SetSecurityMode();

    // LoadAssemblies treats an index past the end of the mask as not wanted, so this two-entry
    // mask holds back the script assemblies, however many names there are.
    AssemblyMask engineOnly(2, false);
    engineOnly[kEngineAssembly] = true;
    bool failed = LoadAssemblies(engineOnly);
    CollectScriptHeap();

    if (failed)
    {
        // Leaves no half-built state: the engine-side images, both class tables and the common
        // classes are emptied. The global pointer must go with m_ClassIDToVTable, or wrapper
        // creation would read a table that has been cleared.
        for (size_t i = 0; i < m_ScriptImages.size() && i < 2; ++i)
            m_ScriptImages[i] = nullptr;
        m_ClassIDToScriptingClass.clear();
        m_ClassIDToVTable.clear();
        gClassIDToVTable = nullptr;
        ClearCommonScriptingClasses(m_CommonScriptingClasses);
        return kReloadFailed;
    }
    return kReloadSucceeded;
}

MonoManager::AssemblyMask MonoManager::BuildScriptAssemblyMask() const
{
    AssemblyMask mask(m_AssemblyNames.size(), false);
    // With no assembly names the mask has no entries, and writing the engine entry would be out of
    // range.
    if (!mask.empty())
        mask[kEngineAssembly] = true;
    // A plain name whose file is absent gets false and is skipped without a report, while a name
    // that is not a plain file name gets true so that LoadAssemblies refuses and reports it.
    // "Game.dll" with no file gives false; "../Game.dll" gives true.
    for (size_t i = kScriptAssemblies; i < m_AssemblyNames.size(); ++i)
    {
        // A name that is no plain file name is not looked for on disk: the load refuses it.
        mask[i] = !IsSafeAssemblyFileName(m_AssemblyNames[i]) || IsFileCreated(GetAssemblyPath(static_cast<int>(i)));
    }
    return mask;
}

bool MonoManager::EndReloadAssembly(const ReloadState& state, const AssemblyMask& mask)
{
    // The result is true when an assembly failed, not when all went well. The tables are still
    // rebuilt after a failure, from the images that did load. The images must come first, since
    // the class lookups read them.
    bool failed = LoadAssemblies(mask);
    RebuildClassIDToVTable();
    RebuildCommonScriptingClasses();

    // With a null list the call only counts. Script components and script assets are expected to
    // be absent at this point; finding some is logged and the reload still completes.
    if (FindAllDerivedObjectIDs(kClassMonoBehaviour, nullptr, false) != 0)
        LogError("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0", kLeftScriptComponentsLine);
    if (FindAllDerivedObjectIDs(kClassMonoScript, nullptr, false) != 0)
        LogError("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0", kLeftScriptAssetsLine);

    // The subtraction is done on integers before converting, so no precision is lost on large
    // clock values: a difference of 1500000000 ns becomes 1.5 and prints as 1.500.
    float seconds = static_cast<float>(static_cast<double>(NowNanoseconds() - state.startTimeNanoseconds) * 1e-9);
    PrintConsole("- Completed reload, in %6.3f seconds\n", seconds);
    return failed;
}

// Walks the names by index and keeps m_ScriptImages in step with m_AssemblyNames, so one index
// serves both. Each wanted assembly is read, opened as an image and loaded; one that fails leaves
// a null entry and a report, and the loop moves on to the next. Returns true if at least one
// failed.
bool MonoManager::LoadAssemblies(const AssemblyMask& mask)
{
    bool anyFailed = false;
    bool engineAttempted = false;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i >= mask.size() || !mask[i])
        {
            // An unwanted entry is cleared but the vector is not grown for it, so m_ScriptImages
            // can be shorter than m_AssemblyNames. With five names and only the first three wanted
            // it ends at size 3, which is why lookups check the range.
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        // Growing fills the skipped entries with null: if entry 0 and then entry 4 are wanted, the
        // size goes from 1 to 5 and entries 1 to 3 are null.
        if (m_ScriptImages.size() < i + 1)
            m_ScriptImages.resize(i + 1, nullptr);
        // The engine module loads once per process.
        if (i < kScriptAssemblies && m_ScriptImages[i] != nullptr)
            continue;
        m_ScriptImages[i] = nullptr;

        const std::string relativePath = GetAssemblyPath(static_cast<int>(i));
        const std::string absolutePath = PathToAbsolutePath(relativePath);
        MonoAssembly* assembly = nullptr;
        std::string bytes;
        // Names come from the data: one that could leave the folder is refused like a missing file.
        if (IsSafeAssemblyFileName(m_AssemblyNames[i]) && ReadWholeFileToString(bytes, absolutePath))
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The first true tells Mono to copy the data, so the local byte string may end with
            // this loop pass while the image lives on. The image is named by its absolute path.
            MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), static_cast<uint32_t>(bytes.size()), true,
                                                                   &status, false, absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
            {
                PrintConsole("Failed loading assembly %s\n", relativePath.c_str());
            }
            else
            {
                PrintConsole("Loading %s into Norva Child Domain\n", absolutePath.c_str());
                assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, false);
                if (status != MONO_IMAGE_OK || assembly == nullptr)
                {
                    assembly = nullptr;
                    PrintConsole("Failed loading assembly '%s'\n", relativePath.c_str());
                }
                // The assembly keeps its own reference to the image.
                mono_image_close(image);
            }
        }

        // Set once a load was tried, whether or not it worked. The second half of a reload finds
        // the engine image already there and skips it, so the two static calls below are not
        // repeated.
        if (i < kScriptAssemblies)
            engineAttempted = true;
        // The image is taken from the loaded assembly rather than from the opened data, whose
        // reference has been closed by now.
        if (assembly != nullptr)
            m_ScriptImages[i] = mono_assembly_get_image(assembly);
        if (m_ScriptImages[i] == nullptr)
        {
            std::string text = "Loading script assembly \"" + relativePath + "\" failed!";
            LogReport(LogMode::ScriptAssemblyError, text,
                      {.file = kLogFile, .line = kAssemblyLoadFailedLine, .identifier = GetInstanceID()});
            // Remembered so that a later ReportScriptAssemblyNotLoaded for this name does not log
            // the same failure again.
            m_ReportedAssemblies.push_back(m_AssemblyNames[i]);
            anyFailed = true;
        }
    }

    if (engineAttempted)
    {
        CallStaticMethod("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
        CallStaticMethod("NorvaLogWriter", "Init", nullptr);
    }
    return anyFailed;
}

// Answers whether a script assembly from the list has no image, and logs it the first time. This
// covers a file that was absent at load time: the mask skipped it without a report, so the first
// message comes from here.
bool MonoManager::ReportScriptAssemblyNotLoaded(const std::string& fileName)
{
    const int index = GetAssemblyIndex(fileName);
    // An unknown name has index -1, so it takes this exit together with the engine-side assemblies
    // and the script assemblies that did load.
    if (index < kScriptAssemblies || GetAssemblyImage(index) != nullptr)
        return false;
    if (std::find(m_ReportedAssemblies.begin(), m_ReportedAssemblies.end(), fileName) == m_ReportedAssemblies.end())
    {
        m_ReportedAssemblies.push_back(fileName);
        std::string text = "Loading script assembly \"" + GetAssemblyPath(index) + "\" failed!";
        LogReport(LogMode::ScriptAssemblyError, text,
                  {.file = kLogFile, .line = kAssemblyLoadFailedLine, .identifier = GetInstanceID()});
    }
    return true;
}

void MonoManager::SetSecurityMode()
{
    // The security mode itself stays the runtime's default (off); this runtime has
    // no call to set it, nor the two extra switches.
    mono_security_set_core_clr_platform_callback(
        [](const char* imageName) -> mono_bool { return IsPlatformAssemblyPath(imageName) ? 1 : 0; });
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    Super::RebuildClassIDToScriptingClass();
    // Sized to the class table that the base call has just handled, with null throughout. The
    // global is set only afterwards, because assign may move the vector's data.
    m_ClassIDToVTable.assign(m_ClassIDToScriptingClass.size(), nullptr);
    gClassIDToVTable = m_ClassIDToVTable.data();
    for (size_t classID = 0; classID < m_ClassIDToScriptingClass.size(); ++classID)
    {
        // A class ID without a managed class keeps its null entry, so users of the table must
        // expect null.
        if (ScriptingClassPtr klass = m_ClassIDToScriptingClass[classID])
            m_ClassIDToVTable[classID] = mono_class_vtable(mono_domain_get(), klass);
    }
}

void MonoManager::RebuildCommonScriptingClasses()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    // The wrapper layout depends on the engine's base object class, so it is refreshed as soon as
    // the common classes have been looked up again.
    UpdateScriptingWrapperLayout(m_CommonScriptingClasses.engineObject);

    const ScriptingMethod& setProjectFolder = m_CommonScriptingClasses.setProjectFolder;
    if (setProjectFolder.IsNull())
        return;
    // The call below enters managed code, which needs a thread attached to the script runtime.
    if (!CheckCurrentThreadAttachedToScriptRuntime())
        return;
    // The script receives the folder with a closing slash: "/data/game" becomes "/data/game/". An
    // empty folder stays empty, as a lone slash would mean the root.
    std::string folder = GetBaseDirectory();
    if (!folder.empty())
        folder += "/";
    ScriptingInvocation invocation(setProjectFolder);
    invocation.arguments.AddString(folder.c_str());
    invocation.Invoke();
}

ScriptingClassPtr MonoManager::GetScriptingClass(const char* name, const char* nameSpace, bool optional)
{
    // Only the engine assembly is searched. A missing image counts as a missing class, and passing
    // optional keeps either case out of the log; the result is null both ways.
    ScriptingImagePtr image = GetAssemblyImage(kEngineAssembly);
    ScriptingClassPtr klass = image != nullptr ? mono_class_from_name(image, nameSpace, name) : nullptr;
    if (klass == nullptr && !optional)
    {
        std::string text = FormatString("Mono Class %s couldn't be found! This might lead to random crashes later on!", name);
        LogError(text, kMissingEngineClassLine);
    }
    return klass;
}

ScriptingClassPtr MonoManager::GetEngineScriptingClass(const char* name, bool optional)
{
    return GetScriptingClass(name, "NorvaEngine", optional);
}

// Resolves the file name in three steps: the core library, then this manager's own list, then
// assemblies the runtime has already loaded. A name on the list is settled there, so if it has no
// image the result is null and the runtime is not asked.
ScriptingClassPtr MonoManager::GetClassInAssembly(const std::string& fileName, const char* nameSpace, const char* name)
{
    ScriptingImagePtr image = nullptr;
    if (fileName == "mscorlib.dll")
    {
        image = mono_get_corlib();
    }
    else
    {
        int index = GetAssemblyIndex(fileName);
        if (index != -1)
        {
            // The name list can be longer than the image list when trailing assemblies were not
            // wanted.
            if (static_cast<size_t>(index) >= m_ScriptImages.size())
                return nullptr;
            image = m_ScriptImages[index];
        }
        else
        {
            // Not ours: an assembly the runtime has loaded under that name.
            std::string assemblyName = fileName;
            // The runtime knows assemblies by name without the extension: "Other.dll" is looked up
            // as "Other", while a name with a different ending is left whole.
            if (GetPathExtension(assemblyName) == "dll")
                assemblyName = RemovePathExtension(assemblyName);
            MonoAssemblyName* parsed = mono_assembly_name_new(assemblyName.c_str());
            if (parsed == nullptr)
                return nullptr;
            MonoAssembly* assembly = mono_assembly_loaded(parsed);
            // The first call frees only the fields inside the name; the structure itself came from
            // Mono's allocator and needs mono_free.
            mono_assembly_name_free(parsed);
            mono_free(parsed);
            if (assembly == nullptr)
                return nullptr;
            image = mono_assembly_get_image(assembly);
        }
    }
    return image != nullptr ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

ScriptingClassPtr MonoManager::FindClassInAllAssemblies(const char* nameSpace, const char* name)
{
    // The core library is not part of m_ScriptImages, so it is searched separately. After it the
    // images are tried in list order and the first match wins, so a class name present in two
    // assemblies resolves to the lower index.
    if (ScriptingClassPtr klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (ScriptingImagePtr image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        if (ScriptingClassPtr klass = mono_class_from_name(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

int MonoManager::GetAssemblyIndex(const std::string& fileName) const
{
    // Gives -1 for a name that is not listed, and the first position if a name is listed twice.
    // The comparison is exact, including case and extension.
    auto found = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), fileName);
    return found != m_AssemblyNames.end() ? static_cast<int>(found - m_AssemblyNames.begin()) : -1;
}

int MonoManager::GetImageIndex(ScriptingImagePtr image) const
{
    auto found = std::find(m_ScriptImages.begin(), m_ScriptImages.end(), image);
    return found != m_ScriptImages.end() ? static_cast<int>(found - m_ScriptImages.begin()) : -1;
}

// The index is not checked here, so it must be a valid position in m_AssemblyNames; the result of
// GetAssemblyIndex has to be tested for -1 first.
std::string MonoManager::GetAssemblyPath(int index) const { return AppendPathName(kManagedFolder, m_AssemblyNames[index]); }

ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    // Accepts the -1 of GetAssemblyIndex as well as positions beyond the loaded images, and gives
    // null for both.
    if (index < 0 || static_cast<size_t>(index) >= m_ScriptImages.size())
        return nullptr;
    return m_ScriptImages[index];
}

// Dereferences the slot directly, so the manager must exist. Code that can run without one uses
// GetMonoManagerPtr and tests for null, as FindEngineMethodByClassName does.
MonoManager& GetMonoManager() { return *static_cast<MonoManager*>(GetManagerFromContext(kScriptingManagerSlot)); }

MonoManager* GetMonoManagerPtr() { return static_cast<MonoManager*>(GetManagerFromContext(kScriptingManagerSlot)); }

// Null until a table has been built and again after it is released. A rebuild can move the data,
// so fetch the pointer anew rather than keeping it.
ScriptingVTablePtr const* GetClassIDToVTableTable() { return gClassIDToVTable; }

ScriptingMethodPtr FindEngineMethodByClassName(const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    static const char* const kNamespaces[] = {"NorvaEngine", "NorvaEditor", "NorvaEditorInternal"};
    for (const char* nameSpace : kNamespaces)
    {
        // The first namespace that has the class decides: if the class lacks the method the result
        // is null and the later namespaces are not tried. The -1 accepts a method with whatever
        // number of parameters.
        if (ScriptingClassPtr klass = manager->FindClassInAllAssemblies(nameSpace, className))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

bool IsPlatformAssemblyPath(const char* path)
{
    std::string folder = path;
    // The separators are unified before the folder is cut off, and the folder must then equal a
    // listed path exactly: "C:\Data\Managed\A.dll" is compared as "C:/Data/Managed".
    std::replace(folder.begin(), folder.end(), '\\', '/');
    folder = GetParentPath(folder);
    const std::vector<std::string>& platformPaths = GetPlatformAssemblyPaths();
    bool found = std::find(platformPaths.begin(), platformPaths.end(), folder) != platformPaths.end();
    if (found)
        PrintConsole("Platform assembly: %s (this message is harmless)\n", path);
    else
        PrintConsole("Non platform assembly: %s (this message is harmless)\n", path);
    return found;
}

bool IsSafeAssemblyFileName(const std::string& name)
{
    // The explicit length 3 keeps the zero character in the set; without it the literal would end
    // after the backslash. "Game.dll" passes, "Sub/Game.dll" fails on the slash, and "Game..dll"
    // is refused because two dots in a row are not accepted anywhere in the name.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

IMPLEMENT_ENGINE_CLASS(MonoManager)
