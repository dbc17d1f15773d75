// Marks an object as a place where dragged items may be dropped; the item
// goes under the reparent target, or under this object when none is set.
using NorvaEngine;

public class UIDropContainer : MonoBehaviour
{
    public Transform reparentTarget;
}
