// The UI kit's tests in the real engine: the plug-in assembly and the test
// scripts in the script fixture world (once per process), a screen of a set
// size and density, DejaVu Sans for dynamic fonts, and the cases of the test
// scripts run by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

class Font;
class InputManager;

// A screen of a set size and density.
class UIKitTestScreen : public ScreenManager
{
public:
    float dpi = 0.0f;
    float GetDPI() const override { return dpi; }
};

UIKitTestScreen& UIKitScreen();
const std::string& UIKitScratch();
const std::string& UIKitDocuments();
// DejaVu Sans at 16 as an engine dynamic font with a texture of its own.
Font* UIKitDynamicFont();

// The fixture world has no input manager of its own: the mouse, key and
// typed-text cases make one on first use, and find every key up.
InputManager& UIKitInput();

// Runs a static case of UIKitTests.<cases> with no argument or one: its text,
// or the exception's.
std::string RunCase(const char* cases, const char* name, ScriptingObjectPtr argument = nullptr);
std::string LogText();
// One frame as the shell runs it: the touch table's snapshot, then the player
// loop; Steps runs that many.
void StepInputFrame(float deltaTime = kFrameStep);
void Steps(int frames);

class UIKit : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
