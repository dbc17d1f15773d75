// Test support: keeps the global manager table as a test found it. Loading a
// level fills every slot, creating the managers its files lack; the guard
// destroys the managers made while it lived and puts the old slots back (empty
// where their manager did not survive).
#pragma once

#include <algorithm>
#include <vector>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"

class ManagerContextGuard
{
public:
    ManagerContextGuard()
    {
        for (int slot = 0; slot < kManagerCount; ++slot)
        {
            Object* manager = GetManagerContext().m_Managers[slot];
            m_Slots[slot] = manager != nullptr ? manager->GetInstanceID() : 0;
        }
        m_Before = LiveManagerIDs();
    }
    ~ManagerContextGuard()
    {
        for (InstanceID id : LiveManagerIDs())
            if (std::find(m_Before.begin(), m_Before.end(), id) == m_Before.end())
                if (Object* manager = FindObjectByInstanceID(id))
                    DestroyObject(manager);
        for (int slot = 0; slot < kManagerCount; ++slot)
            GetManagerContext().m_Managers[slot] = m_Slots[slot] != 0 ? FindObjectByInstanceID(m_Slots[slot]) : nullptr;
    }
    ManagerContextGuard(const ManagerContextGuard&) = delete;
    ManagerContextGuard& operator=(const ManagerContextGuard&) = delete;

private:
    static std::vector<InstanceID> LiveManagerIDs()
    {
        std::vector<Object*> managers;
        FindAllDerivedObjects(kClassGameManager, &managers, false);
        std::vector<InstanceID> ids;
        for (Object* manager : managers)
            ids.push_back(manager->GetInstanceID());
        return ids;
    }

    InstanceID m_Slots[kManagerCount];
    std::vector<InstanceID> m_Before;
};
