// The paths by which a window's events and scripted input (--input) reach the
// engine: fingers through the engine's view into the touch table, the mouse and
// keys into the input manager, typed text and the keyboard's return and cancel
// to the on-screen keyboard while it edits (else the text into the input
// manager), acceleration through the device's accelerometer.
#pragma once

#include <map>
#include "Runtime/Input/InputScript.h"

class NorvaAppController;
class View;
struct ShellTouch;

// The engine's touch-table update behind the view's four touch methods.
void UpdateTouchTable(const ShellTouch* changed, int count, const ShellTouch* all, int allCount);

// The engine view's multiple-touch switch (on without a view).
bool GetMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
// The device's orientation; its notifications are turned on first.
int GetDeviceOrientation();

class ShellInput : public InputScriptTarget
{
public:
    // Touches go to the application's engine view (none: they are dropped).
    explicit ShellInput(NorvaAppController& app);

    // Positions in pixels from the top left of the screen.
    void Touch(int finger, int phase, float x, float y) override;
    void Mouse(int button, int phase, float x, float y) override;
    void Key(int keyCode, bool down) override;
    void Text(const std::string& utf8) override;
    void KeyboardKey(int key) override;
    void Acceleration(float x, float y, float z) override;

private:
    // A finger's touch object: the same one each time that finger goes down.
    struct Finger
    {
        bool down = false;
        bool onTaker = false; // went down on a view in front of the engine's
        View* view = nullptr;
        float x = 0.0f, y = 0.0f;
    };
    NorvaAppController& m_App;
    std::map<int, Finger> m_Fingers;
};
