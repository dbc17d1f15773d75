// A private message to one user by id.
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpPrivateMessageRequest : MpGenericMessageRequest
    {
        public MpPrivateMessageRequest(string message, int recipientId, IMpDataObject parameters)
        {
            messageType = (int)MpMessageType.PrivateMessage;
            this.message = message;
            recipient = recipientId;
            messageParameters = parameters;
        }

        public MpPrivateMessageRequest(string message, int recipientId) : this(message, recipientId, null) { }
    }
}
