// The location manager stand-in and its injected device.
#include "Platform/Sensors/LocationManager.h"

#include <algorithm>
#include <vector>

// Shared device state. Managers enter the list on construction and leave it on destruction, so its
// pointers refer to living objects.
struct LocationHardwareState
{
    bool servicesEnabled = true;
    bool headingAvailable = true;
    std::vector<LocationManager*> managers;

    static LocationHardwareState& Get()
    {
        static LocationHardwareState s_State;
        return s_State;
    }

    // The managers a delivery reaches, taken before any delegate runs (a delegate may stop one).
    template<class Wanted>
    std::vector<LocationManager*> Updating(Wanted wanted) const
    {
        std::vector<LocationManager*> found;
        for (LocationManager* manager : managers)
            if (manager->m_Delegate != nullptr && wanted(*manager))
                found.push_back(manager);
        return found;
    }

    // Compares addresses without dereferencing, so it can be asked about a manager that a delegate
    // has just destroyed.
    bool Alive(LocationManager* manager) const { return std::find(managers.begin(), managers.end(), manager) != managers.end(); }

    static void Deliver(LocationManager& manager, const Location& location)
    {
        // The old fix is copied and the new one stored before the call, so the delegate may
        // destroy the manager or cause another delivery. A first fix arrives with a default
        // Location as previous; stopping updates does not clear the stored one.
        const Location previous = manager.m_Previous;
        manager.m_Previous = location;
        manager.delegate()->didUpdateToLocation(manager, location, previous);
    }
};

LocationManager::LocationManager() { LocationHardwareState::Get().managers.push_back(this); }

LocationManager::~LocationManager()
{
    std::vector<LocationManager*>& managers = LocationHardwareState::Get().managers;
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

bool LocationManager::locationServicesEnabled() { return LocationHardwareState::Get().servicesEnabled; }
bool LocationManager::headingAvailable() { return LocationHardwareState::Get().headingAvailable; }

namespace LocationHardware
{
// Changes only the answer managers report; deliveries do not consult it.
void SetServicesEnabled(bool enabled) { LocationHardwareState::Get().servicesEnabled = enabled; }
void SetHeadingAvailable(bool available) { LocationHardwareState::Get().headingAvailable = available; }

void DeliverLocation(const Location& location)
{
    LocationHardwareState& device = LocationHardwareState::Get();
    for (LocationManager* manager : device.Updating([](const LocationManager& m) { return m.isUpdatingLocation(); }))
    {
        // A manager destroyed by an earlier delegate in this round is skipped. One that was merely
        // stopped still receives this fix, because the list was taken beforehand.
        if (device.Alive(manager))
            LocationHardwareState::Deliver(*manager, location);
    }
}

void DeliverHeading(const Heading& heading)
{
    LocationHardwareState& device = LocationHardwareState::Get();
    for (LocationManager* manager : device.Updating([](const LocationManager& m) { return m.isUpdatingHeading(); }))
        if (device.Alive(manager))
            manager->delegate()->didUpdateHeading(*manager, heading);
}

void Fail(int error)
{
    LocationHardwareState& device = LocationHardwareState::Get();
    // A manager updating both location and heading appears once in the list and gets one error.
    // The failure does not stop its updates.
    auto updating = [](const LocationManager& m) { return m.isUpdatingLocation() || m.isUpdatingHeading(); };
    for (LocationManager* manager : device.Updating(updating))
        if (device.Alive(manager))
            manager->delegate()->didFailWithError(*manager, error);
}

void Reset()
{
    // Registered managers, their update flags and their last fixes are kept.
    LocationHardwareState& device = LocationHardwareState::Get();
    device.servicesEnabled = true;
    device.headingAvailable = true;
}
}
