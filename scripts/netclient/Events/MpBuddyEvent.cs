// Event types of the buddy list.
using System.Collections;

namespace Mpx.Core
{
    public class MpBuddyEvent : BaseEvent
    {
        public static readonly string BUDDY_LIST_INIT = "buddyListInit";
        public static readonly string BUDDY_ADD = "buddyAdd";
        public static readonly string BUDDY_REMOVE = "buddyRemove";
        public static readonly string BUDDY_FLAG_CHANGE = "buddyFlagChange";
        public static readonly string BUDDY_ERROR = "buddyError";
        public static readonly string BUDDY_ONLINE_STATE_UPDATE = "buddyOnlineStateUpdate";
        public static readonly string BUDDY_VARIABLES_UPDATE = "buddyVariablesUpdate";
        public static readonly string BUDDY_MESSAGE = "buddyMessage";

        public MpBuddyEvent(string type) : base(type) { }
        public MpBuddyEvent(string type, Hashtable parameters) : base(type, parameters) { }
    }
}
