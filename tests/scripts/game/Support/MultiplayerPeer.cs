// The multiplayer server on loopback (the client's loopback server) in game mode,
// taught the game's commands.
using System.IO;
using NetClientTests;

namespace NorvaEngine.Tests
{
    public class MultiplayerPeer : PeerProcess
    {
        public readonly int TcpPort;

        public MultiplayerPeer()
            : base(Path.Combine(GamePeers.Folder, "..", "netclient", "loopback_server.py"),
                   "\"" + System.Environment.GetEnvironmentVariable("NORVA_MP_PROTOCOL_TABLE") + "\" \""
                       + System.Environment.GetEnvironmentVariable("NORVA_GAME_PROTOCOL_TABLE") + "\"")
        {
            TcpPort = int.Parse(Expect("ports").Split(' ')[1]);
            Command("game on");
        }
    }
}
