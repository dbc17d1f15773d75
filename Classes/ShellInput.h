// The paths by which a window's events and scripted input (--input) reach the
// engine: touches through the engine's view into the touch table, the mouse,
// keys and typed text into the input manager, acceleration into the sensors.
#pragma once

#include "Runtime/Input/InputScript.h"

class NorvaAppController;

// The engine's touch-table update behind the view's four touch methods
// (positions from the top left of the view, in pixels).
struct ShellTouch;
void UpdateTouchTable(const ShellTouch* touches, int count);

class ShellInput : public InputScriptTarget
{
public:
    // Touches go to the application's engine view (none: they are dropped).
    explicit ShellInput(NorvaAppController& app);

    void Touch(int finger, int phase, float x, float y) override;
    void Mouse(int button, int phase, float x, float y) override;
    void Key(int keyCode, bool down) override;
    void Text(const std::string& utf8) override;
    void Acceleration(float x, float y, float z) override;

private:
    NorvaAppController& m_App;
    double m_LastAcceleration = -1.0;
};
