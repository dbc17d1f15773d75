// A fresh application manager for a fixture, configured for the loopback peers,
// and the engine log lines of what it does.
using System;
using System.Collections.Generic;
using System.IO;

namespace NorvaEngine.Tests
{
    public static class GameWorld
    {
        static readonly System.Reflection.FieldInfo LevelField =
            typeof(LogUtil).GetField("logLevel", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);

        // The log wrapper lets warnings and normal lines through while tests run.
        public static void LogEverything() { LevelField.SetValue(null, LogLevel.Full); }
        public static void LogNothing() { LevelField.SetValue(null, LogLevel.Off); }
        public static object LogLevelNow() { return LevelField.GetValue(null); }
        public static void SetLogLevel(object level) { LevelField.SetValue(null, level); }

        public static AppConfig Configure(GameServerPeer server)
        {
            AppConfig config = ConfigHolder.Instance.Config;
            config.setting0 = server != null ? server.GameAddress : "http://127.0.0.1:9/game";
            config.resourceDir = server != null ? server.ContentAddress : "http://127.0.0.1:9/content/";
            config.contentFolder = "content";
            config.contentSubFolder = "en";
            config.resourceVersion = 3;
            config.channel = GameProtocolTable.NativeChannelConfigured;
            config.versionText = "2.0";
            config.setting13 = "";
            return config;
        }

        // The manager delivers replies on the calling thread unless asked otherwise;
        // the device service has set the content folders and the native calls go out.
        public static AppManager NewManager(GameServerPeer server, bool deliverOnCallingThread = true)
        {
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "lan");
            HttpTransport.connectionState = 0;
            var manager = new AppManager();
            manager.Init(deliverOnCallingThread);
            AppContext.SetManager(manager);
            manager.StartDevice(Configure(server));
            manager.Http.sendInterval = 0.5f;
            return manager;
        }

        public static void Close(AppManager manager)
        {
            if (manager == null)
                return;
            manager.Shutdown();
            // Drops what the manager left for the frames: its host and queued calls.
            GameFrames.Run(2);
            PopupMsgManager.Instance.Clear();
        }

        public static List<ScriptLog.Line> Logged(Action action) { return ScriptLog.Lines(action); }

        // The lines of the action with every level logged, the level restored after.
        public static List<ScriptLog.Line> LoggedFully(Action action)
        {
            object level = LogLevelNow();
            LogEverything();
            try
            {
                return Logged(action);
            }
            finally
            {
                SetLogLevel(level);
            }
        }

        public static bool Contains(List<ScriptLog.Line> lines, LogType type, string text)
        {
            foreach (ScriptLog.Line line in lines)
                if (line.type == type && line.message.Contains(text))
                    return true;
            return false;
        }

        public static string ContentBase { get { return DeviceService.contentBasePath; } }
    }
}
