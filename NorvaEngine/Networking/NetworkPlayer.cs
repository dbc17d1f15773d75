// A player of the legacy multiplayer API, by index. Making one from an address
// is not supported on this player: it is refused in the log and stands for
// player 0.
namespace NorvaEngine
{
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(string ip, int port)
        {
            Debug.LogError(ScriptTexts.NetworkPlayerFromAddress);
            index = 0;
        }
    }
}
