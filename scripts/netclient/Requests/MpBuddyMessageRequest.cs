// A message to a buddy; a missing buddy becomes the recipient id -1.
using Mpx.Entities;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpBuddyMessageRequest : MpGenericMessageRequest
    {
        public MpBuddyMessageRequest(string message, MpBuddy targetBuddy, IMpDataObject parameters)
        {
            messageType = (int)MpMessageType.BuddyMessage;
            this.message = message;
            recipient = targetBuddy != null ? targetBuddy.Id : -1;
            messageParameters = parameters;
        }

        public MpBuddyMessageRequest(string message, MpBuddy targetBuddy) : this(message, targetBuddy, null) { }
    }
}
