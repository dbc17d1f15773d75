// The reload steps owned by other subsystems, as far as this build has them.
#include "Runtime/Mono/MonoManager/internal/ReloadNeighbours.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Object.h"

void WaitForAndStopBackgroundLoading()
{
    // The player has no background loader yet: nothing can be pending.
}

void ReleaseScriptComponentInstance(Object* component)
{
    if (MonoBehaviour* behaviour = AsMonoBehaviour(component))
        behaviour->ReleaseInstance();
}

void RemoveLogEntriesWithIdentifier(int identifier)
{
    // The player keeps no log console whose entries could be cleared.
}
