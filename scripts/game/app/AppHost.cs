// The engine component on the application manager's own game object: it runs the
// game's coroutines and survives scene changes.
using NorvaEngine;

public class AppHost : MonoBehaviour
{
    void Awake() { Application.DontDestroyOnLoad(gameObject); }
}
