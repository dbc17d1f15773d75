// A data object for the users of a room, or for some of them.
using System.Collections.Generic;
using Mpx.Entities;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpObjectMessageRequest : MpGenericMessageRequest
    {
        public MpObjectMessageRequest(IMpDataObject obj, Room targetRoom, ICollection<User> recipients)
        {
            messageType = (int)MpMessageType.ObjectMessage;
            messageParameters = obj;
            room = targetRoom;
            recipient = recipients;
        }

        public MpObjectMessageRequest(IMpDataObject obj, Room targetRoom) : this(obj, targetRoom, null) { }
        public MpObjectMessageRequest(IMpDataObject obj) : this(obj, null, null) { }
    }
}
