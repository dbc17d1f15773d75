// The empty base of the kit's controls: bars, switches, buttons and layouts
// share it so that a window can find any of them with one lookup.
using NorvaEngine;

public class UIControlBase : MonoBehaviour
{
}
