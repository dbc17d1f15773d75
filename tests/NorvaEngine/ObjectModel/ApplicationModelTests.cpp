// Application's platform calls through the real host and NorvaEngine.dll.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Runs managed application and resource scenarios, then checks what they leave on the native side:
// log entries, the quit request and the pending screenshot. The log capture is shared by the
// tests, so those that count messages clear it before their scenario. Counting compares whole
// messages, so a longer message with the same beginning is not included.
int Count(const std::string& text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        count += entry.message == text ? 1 : 0;
    return count;
}

TEST(ApplicationModel, LogCallbackSeesEntriesUntilRemoved)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ApplicationScenarios", "LogCallbackSeesEntriesUntilRemoved"), "");
    ObjectModelLog().ReinstallScriptCallback();
}

// The request is only a flag of the input manager: the frame driver acts on it.
TEST(ApplicationModel, QuitSetsAndCancelQuitClearsTheRequest)
{
    // This first run comes before the test installs its own input manager, and the scenario must
    // succeed then too.
    EXPECT_EQ(RunScenario("ApplicationScenarios", "Quit"), "");
    InputManager* input = static_cast<InputManager*>(ProduceObject(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerInContext(kInputManager, input);
    EXPECT_EQ(RunScenario("ApplicationScenarios", "Quit"), "");
    EXPECT_TRUE(input->GetQuitRequested());
    // The request from the previous run is still set on the same object, so the cancel has to
    // clear it.
    EXPECT_EQ(RunScenario("ApplicationScenarios", "QuitAndCancel"), "");
    EXPECT_FALSE(input->GetQuitRequested());
    // Taken out of the context before it is destroyed, so the context never holds a pointer to a
    // dead object.
    SetManagerInContext(kInputManager, nullptr);
    DestroyObject(input);
}

TEST(ApplicationModel, AuthorizationRequests)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ApplicationScenarios", "AuthorizationRequests"), "");
    EXPECT_EQ(Count("A RequestUserAuthorization is already pending."), 1);
}

TEST(ApplicationModel, BuiltinResourcesByExactNameAndType)
{
    // The resources belong to the whole process and may already be filled by an earlier test.
    if (!GetBuiltinResourceManager().IsFilled())
        InitializeBuiltinResources();
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("BuiltinResourceScenarios", "LookupsByNameAndType"), "");
    EXPECT_EQ(Count("The resource GameSkin/GameSkin.guiskin could not be loaded from the resource file!"), 1);
}

TEST(ApplicationModel, FactsFoldersAndScreenshots)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folderTemplate[] = "/tmp/norva-application-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder(folderTemplate);
    const std::string documents = (folder / "docs" / "nested").string();
    // A regular file stands where a parent folder is needed, so the caches path below it can't be
    // created. The temporary stream closes at the end of this statement.
    std::ofstream(folder / "plain") << "a file where the caches folder should be";
    SetUserDocumentsDirectory(documents);
    SetUserCachesDirectory((folder / "plain" / "caches").string());
    // Both must be set before the scenario reads them. The first entry, pt_BR, is the preferred
    // language and maps to number 28; carrier maps to reachability code 1.
    setenv("LANGUAGE", "pt_BR:en", 1);
    setenv("NORVA_REACHABILITY", "carrier", 1);

    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ApplicationScenarios", "FactsAndFolders"), "");
    EXPECT_EQ(Count("External Call: hello();"), 1);
    // Matches only a call with empty text; the hello entry above is not counted again.
    EXPECT_EQ(Count("External Call: "), 1);

    // The latest request wins; the factor is clamped to 0..16.
    EXPECT_EQ(RunScenario("ApplicationScenarios", "LargeScreenshot"), "");
    EXPECT_EQ(GetPendingScreenshotPath(), documents + "/shot.png");
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 16);
    EXPECT_EQ(RunScenario("ApplicationScenarios", "NegativeScreenshot"), "");
    EXPECT_EQ(GetPendingScreenshotPath(), documents + "/second.png");
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 0);
    CaptureScreenshotNow();
    // The save must finish before the folder it writes to is removed below.
    WaitForScreenshotSave();
    EXPECT_FALSE(IsScreenshotPending());

    // The variables and folder settings are process-wide, so they are undone before other tests
    // run.
    unsetenv("LANGUAGE");
    unsetenv("NORVA_REACHABILITY");
    SetUserDocumentsDirectory("");
    SetUserCachesDirectory("");
    std::filesystem::remove_all(folder);
}
}
