// The debug log level's script: logs 25 numbered lines through the kit's
// debug log at its start, of which the overlay keeps the last 21.
using NorvaEngine;

public class DebugLogScene : MonoBehaviour
{
    void Start()
    {
        for (int i = 1; i <= 25; ++i)
            UIDebugLog.Log("line " + i.ToString("00"));
    }
}
