// The multiplayer client's level-filtered logger: console lines and log events.
using System;
using System.Collections;
using Mpx.Core;

namespace Mpx.Logging
{
    public class MpLogger
    {
        public const string MessageKey = "message";
        const string EventTypePrefix = "MpLog.";

        readonly IMpLogOwner owner;
        bool enableConsoleTrace = true;
        bool enableEventDispatching = true;
        MpLogLevel loggingLevel = MpLogLevel.Info;

        public MpLogger(IMpLogOwner owner)
        {
            this.owner = owner;
        }

        public bool EnableConsoleTrace { get { return enableConsoleTrace; } set { enableConsoleTrace = value; } }
        public bool EnableEventDispatching { get { return enableEventDispatching; } set { enableEventDispatching = value; } }
        public MpLogLevel LoggingLevel { get { return loggingLevel; } set { loggingLevel = value; } }

        public void Debug(params string[] texts) { Log(MpLogLevel.Debug, string.Join(" ", texts)); }
        public void Info(params string[] texts) { Log(MpLogLevel.Info, string.Join(" ", texts)); }
        public void Warn(params string[] texts) { Log(MpLogLevel.Warn, string.Join(" ", texts)); }
        public void Error(params string[] texts) { Log(MpLogLevel.Error, string.Join(" ", texts)); }

        public void Log(MpLogLevel level, string message)
        {
            if (level < loggingLevel)
                return;
            if (enableConsoleTrace)
                Console.WriteLine("[Mp " + level + "] " + message);
            if (!enableEventDispatching || owner == null)
                return;
            var parameters = new Hashtable();
            parameters[MessageKey] = message;
            owner.DispatchEvent(new MpLoggerEvent(level, parameters));
        }

        public void AddEventListener(MpLogLevel level, MpEventListener listener)
        {
            if (owner != null)
                owner.AddEventListener(GetEventType(level), listener);
        }

        public static string GetEventType(MpLogLevel level)
        {
            return EventTypePrefix + level;
        }
    }
}
