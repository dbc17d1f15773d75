// Scripted input for headless runs: a text of one event a line, each delivered
// after a given display-link tick through the same path as a window's events.
//
//     # comment
//     TICK touch FINGER PHASE X Y     PHASE: began, moved, stationary, ended, canceled
//     TICK mouse BUTTON PHASE X Y     PHASE: down, move, up
//     TICK key NAME down|up           NAME: a key name ("space", "a", "left shift", ...)
//     TICK text "..."                 \" and \\ escape; UTF-8
//     TICK accel X Y Z
//     TICK keyboard return|cancel     the on-screen keyboard's return key, its bar's Cancel
//
// TICK counts the display-link ticks that have fired before the event is
// delivered (0: before the first frame), ascending; X and Y are pixels from the
// top left of the screen. An event kind is one row of the kind table (its name,
// its arguments) and the target's delivery function the row names.
#pragma once

#include <span>
#include <string>
#include <vector>

// Where scripted events go: the shell implements it on the paths its window's
// events take.
class InputScriptTarget
{
public:
    virtual ~InputScriptTarget() = default;
    virtual void Touch(int finger, int phase, float x, float y) = 0; // phase: TouchPhase
    virtual void Mouse(int button, int phase, float x, float y) = 0; // phase: InputScriptMousePhase
    virtual void Key(int keyCode, bool down) = 0;
    virtual void Text(const std::string& utf8) = 0;
    virtual void KeyboardKey(int key) = 0; // key: InputScriptKeyboardKey
    virtual void Acceleration(float x, float y, float z) = 0;
};

// Mouse buttons 0..6 have key codes of their own (KeyNames.h).
const int kMouseButtonCount = 7;

enum InputScriptKeyboardKey
{
    kInputScriptKeyboardReturn = 0,
    kInputScriptKeyboardCancel = 1,
};

enum InputScriptMousePhase
{
    kInputScriptMouseDown = 0,
    kInputScriptMouseMove = 1,
    kInputScriptMouseUp = 2,
};

// One event's values, in the order of its row's arguments: every integer-like
// argument (number, phase, key, down/up) fills the next int, every number with a
// fraction the next float, a quoted text the text.
struct InputScriptValues
{
    static const int kMaxInts = 4;
    static const int kMaxFloats = 4;
    int ints[kMaxInts] = {};
    float floats[kMaxFloats] = {};
    std::string text;
};

struct InputScriptKind
{
    const char* name;
    // One letter per argument: i integer 0..1023, b mouse button 0..6, f finite
    // number, t touch phase, m mouse phase, k key name, d down|up, y keyboard key
    // (return|cancel), s quoted text.
    const char* arguments;
    // What the arguments mean, for error texts and the usage line.
    const char* usage;
    void (*deliver)(InputScriptTarget& target, const InputScriptValues& values);
};

struct InputScriptEvent
{
    int afterTick = 0;
    int line = 0;
    const InputScriptKind* kind = nullptr;
    InputScriptValues values;

    void Deliver(InputScriptTarget& target) const { kind->deliver(target, values); }
};

// The kinds, in table order.
std::span<const InputScriptKind> GetInputScriptKinds();

// Parses a whole script. False with "line N: reason" in error for the first bad
// line (the events parsed before it are kept in out).
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& out, std::string& error);

// Reads and parses a script file; refuses one larger than kMaxInputScriptBytes.
const size_t kMaxInputScriptBytes = 16 * 1024 * 1024;
bool LoadInputScript(const std::string& path, std::vector<InputScriptEvent>& out, std::string& error);
