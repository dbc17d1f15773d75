// A moderator message to a user, a room, a group or everybody.
using System;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpModeratorMessageRequest : MpGenericMessageRequest
    {
        public MpModeratorMessageRequest(string message, MpMessageRecipientMode recipientMode, IMpDataObject parameters)
            : this(MpMessageType.ModeratorMessage, message, recipientMode, parameters) { }

        public MpModeratorMessageRequest(string message, MpMessageRecipientMode recipientMode) : this(message, recipientMode, null) { }

        protected MpModeratorMessageRequest(MpMessageType type, string message, MpMessageRecipientMode recipientMode, IMpDataObject parameters)
        {
            if (recipientMode == null)
                throw new ArgumentException("RecipientMode cannot be null!");
            messageType = (int)type;
            this.message = message;
            messageParameters = parameters;
            recipient = recipientMode.Target;
            this.recipientMode = recipientMode.Mode;
        }
    }
}
