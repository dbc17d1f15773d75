// Parser of the headless life-cycle script.
#include "Platform/App/LifeCycleScript.h"

#include <cstdlib>
#include <sstream>

namespace
{
// Read both ways: the parser looks up names, AppEventName looks up events. The six turns share one
// event and differ only in deviceOrientation, which is 0 for the other entries.
const struct
{
    const char* name;
    AppEvent event;
    int deviceOrientation;
} kEventNames[] = {
    {"resign", AppEvent::ResignActive, 0},        {"activate", AppEvent::BecomeActive, 0},
    {"background", AppEvent::EnterBackground, 0}, {"foreground", AppEvent::EnterForeground, 0},
    {"memory", AppEvent::MemoryWarning, 0},       {"terminate", AppEvent::Terminate, 0},
    {"portrait", AppEvent::DeviceTurn, 1},        {"upsidedown", AppEvent::DeviceTurn, 2},
    {"landscapeleft", AppEvent::DeviceTurn, 3},   {"landscaperight", AppEvent::DeviceTurn, 4},
    {"faceup", AppEvent::DeviceTurn, 5},          {"facedown", AppEvent::DeviceTurn, 6},
};
}

const char* AppEventName(AppEvent event)
{
    // Answered before the search, which would otherwise name each turn "portrait", the first turn
    // in the table.
    if (event == AppEvent::DeviceTurn)
        return "turn";
    for (const auto& entry : kEventNames)
        if (entry.event == event)
            return entry.name;
    return "?";
}

bool ParseLifeCycleScript(const std::string& text, std::vector<ScriptedAppEvent>& out, std::string& error)
{
    // After a failure out holds the items before the bad one.
    out.clear();
    std::stringstream items(text);
    std::string item;
    int lastTick = 0;
    // A trailing comma adds no item, but an empty item elsewhere fails the colon test.
    while (std::getline(items, item, ','))
    {
        const size_t colon = item.find(':');
        // A colon at 0 is refused here because strtol would read the empty tick as 0.
        if (colon == std::string::npos || colon == 0)
        {
            error = "life-cycle event '" + item + "' is not TICK:EVENT";
            return false;
        }
        const std::string tickText = item.substr(0, colon);
        char* end = nullptr;
        const long tick = std::strtol(tickText.c_str(), &end, 10);
        // The whole text must be digits, though strtol skips leading blanks. The upper limit keeps
        // the cast to int in range and also catches overflow. Equal ticks pass:
        // "3:resign,3:background" is accepted, "5:resign,3:activate" is not.
        if (*end != '\0' || tick < 0 || tick > 1000000 || tick < lastTick)
        {
            error = "life-cycle tick '" + tickText + "' is not a number in ascending order";
            return false;
        }
        const std::string name = item.substr(colon + 1);
        bool found = false;
        for (const auto& entry : kEventNames)
        {
            if (name == entry.name)
            {
                out.push_back(ScriptedAppEvent{int(tick), entry.event, entry.deviceOrientation});
                found = true;
            }
        }
        if (!found)
        {
            error = "unknown life-cycle event '" + name + "'";
            return false;
        }
        lastTick = int(tick);
    }
    if (out.empty())
    {
        error = "empty life-cycle script";
        return false;
    }
    return true;
}
