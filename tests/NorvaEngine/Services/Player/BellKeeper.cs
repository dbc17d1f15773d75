// The bell's persistent listener: says what it was called with.
using NorvaEngine;

public class BellKeeper : MonoBehaviour
{
    public void Hear(int value) { Debug.Log("BellKeeper: heard " + value); }
}
