// A public message to the users of a room.
using Mpx.Entities;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpPublicMessageRequest : MpGenericMessageRequest
    {
        public MpPublicMessageRequest(string message, IMpDataObject parameters, Room targetRoom)
        {
            messageType = (int)MpMessageType.PublicMessage;
            this.message = message;
            messageParameters = parameters;
            room = targetRoom;
        }

        public MpPublicMessageRequest(string message, IMpDataObject parameters) : this(message, parameters, null) { }
        public MpPublicMessageRequest(string message) : this(message, null, null) { }
    }
}
