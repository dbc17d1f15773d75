// An administrator message to a user, a room, a group or everybody.
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpAdminMessageRequest : MpModeratorMessageRequest
    {
        public MpAdminMessageRequest(string message, MpMessageRecipientMode recipientMode, IMpDataObject parameters)
            : base(MpMessageType.AdminMessage, message, recipientMode, parameters) { }

        public MpAdminMessageRequest(string message, MpMessageRecipientMode recipientMode) : this(message, recipientMode, null) { }
    }
}
