// The game and content server on loopback (game_server.py) with its content folder.
using System.IO;
using NetClientTests;

namespace NorvaEngine.Tests
{
    public class GameServerPeer : PeerProcess
    {
        public readonly int Port;
        public readonly string ContentFolder;

        public GameServerPeer() : this(NewContentFolder()) { }

        GameServerPeer(string content)
            : base(Path.Combine(GamePeers.Folder, "game_server.py"),
                   "\"" + System.Environment.GetEnvironmentVariable("NORVA_GAME_PROTOCOL_TABLE") + "\" \"" + content + "\"")
        {
            ContentFolder = content;
            Port = int.Parse(Expect("port").Split(' ')[1]);
        }

        static int served;

        static string NewContentFolder()
        {
            string folder = Path.Combine(GamePeers.Scratch, "served" + System.Threading.Interlocked.Increment(ref served));
            Directory.CreateDirectory(folder);
            return folder;
        }

        public string GameAddress { get { return "http://127.0.0.1:" + Port + "/game"; } }
        public string ContentAddress { get { return "http://127.0.0.1:" + Port + "/content/"; } }
        public string UploadAddress { get { return "http://127.0.0.1:" + Port + "/upload"; } }

        public void Serve(string relative, string text) { Serve(relative, System.Text.Encoding.UTF8.GetBytes(text)); }

        public void Serve(string relative, byte[] bytes)
        {
            string path = Path.Combine(ContentFolder, relative);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllBytes(path, bytes);
        }
    }
}
