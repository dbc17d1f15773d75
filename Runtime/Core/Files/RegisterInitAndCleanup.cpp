// The init and clean-up registry: a fixed table filled from static constructors.
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"

#include <algorithm>
#include "Runtime/Core/Files/internal/RegisterInitAndCleanupInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
struct InitAndCleanupEntry
{
    int order;
    RegistryCallback* init;
    RegistryCallback* cleanup;
};

// Plain data, zero at load: registrations may come from any static
// constructor, before or after this file's own.
InitAndCleanupEntry gEntries[kMaxInitAndCleanupEntries];
int gEntryCount;
int gDroppedCount;
bool gInitsStarted; // from RunRegisteredInits on, the reporter is up

void ReportDropped(int dropped)
{
    ErrorString(FormatString("RegisterInitAndCleanup: the registry holds %d entries; %d registration(s) were dropped",
                             kMaxInitAndCleanupEntries, dropped));
}
}

RegisterInitAndCleanup::RegisterInitAndCleanup(RegistryCallback* init, RegistryCallback* cleanup, int order)
{
    if (gEntryCount >= kMaxInitAndCleanupEntries)
    {
        // During static construction the log reporter and the memory manager may not
        // be up yet, so the report waits for RunRegisteredInits.
        if (gInitsStarted)
            ReportDropped(1);
        else
            ++gDroppedCount;
        return;
    }
    gEntries[gEntryCount].order = order;
    gEntries[gEntryCount].init = init;
    gEntries[gEntryCount].cleanup = cleanup;
    ++gEntryCount;
}

void RunRegisteredInits()
{
    gInitsStarted = true;
    if (gDroppedCount > 0)
    {
        ReportDropped(gDroppedCount);
        gDroppedCount = 0;
    }
    if (gEntryCount == 0)
        return;

    // Equal orders may end in any order: no init depends on another of the same order.
    std::sort(gEntries, gEntries + gEntryCount,
              [](const InitAndCleanupEntry& a, const InitAndCleanupEntry& b) { return a.order < b.order; });

    // The count is re-read each time: inits may append entries, which run in place.
    for (int i = 0; i < gEntryCount; ++i)
    {
        if (gEntries[i].init)
            gEntries[i].init();
    }
}

void RunRegisteredCleanups()
{
    for (int i = gEntryCount - 1; i >= 0; --i)
    {
        if (gEntries[i].cleanup)
            gEntries[i].cleanup();
    }
}

void ClearInitAndCleanupRegistryForTests()
{
    gEntryCount = 0;
    gDroppedCount = 0;
    gInitsStarted = false;
}

int GetInitAndCleanupEntryCountForTests() { return gEntryCount; }
