// Where the game's loopback peers and their scratch files live, as the host set them.
using System;

namespace NorvaEngine.Tests
{
    public static class GamePeers
    {
        public static string Folder { get { return Environment.GetEnvironmentVariable("NORVA_GAME_PEERS"); } }
        public static string Scratch { get { return Environment.GetEnvironmentVariable("NORVA_GAME_SCRATCH"); } }
    }
}
