// A log message passed on as an event, one event type per level.
using System.Collections;
using Mpx.Core;

namespace Mpx.Logging
{
    public class MpLoggerEvent : BaseEvent
    {
        readonly MpLogLevel level;

        public MpLoggerEvent(MpLogLevel level, Hashtable parameters)
            : base(MpLogger.GetEventType(level), parameters)
        {
            this.level = level;
        }

        public MpLogLevel Level { get { return level; } }

        public override string ToString()
        {
            return "MpLoggerEvent " + Type;
        }

        public override BaseEvent Clone()
        {
            return new MpLoggerEvent(level, (Hashtable)Params);
        }
    }
}
