// The one request behind the six message forms: public, private, moderator,
// administrator, object and buddy messages.
using System;
using System.Collections;
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Exceptions;

namespace Mpx.Requests
{
    public class MpGenericMessageRequest : MpRequestBase
    {
        public const string RoomIdKey = MpProtocolTable.RoomKey;
        public const string UserIdKey = MpProtocolTable.UserKey;
        public const string MessageKey = MpProtocolTable.MessageKey;
        public const string MessageTypeKey = MpProtocolTable.MessageTypeKey;
        public const string RecipientKey = MpProtocolTable.GenericRecipientKey;
        public const string RecipientModeKey = MpProtocolTable.GenericRecipientModeKey;
        public const string XtraParamsKey = MpProtocolTable.ParamObjectKey;
        public const string SenderDataKey = MpProtocolTable.GenericSenderDataKey;

        const string ValidationMessage = "Request error";

        protected Room room;
        protected string message;
        protected IMpDataObject messageParameters;
        protected object recipient;
        protected int messageType = -1;
        protected int recipientMode;

        public MpGenericMessageRequest() : base(MpRequestType.GenericMessage) { }

        public override void Validate(MpClient client)
        {
            if (messageType < 0)
                Fail("Unsupported message type", "Unsupported message type: " + messageType);
            var errors = new List<string>();
            switch (messageType)
            {
                case (int)MpMessageType.PublicMessage:
                    if (IsEmpty(message))
                        errors.Add("Public message is empty!");
                    if (room != null && !client.GetJoinedRooms().Contains(room))
                        errors.Add("You are not joined in the target Room: " + room);
                    break;
                case (int)MpMessageType.PrivateMessage:
                    if (IsEmpty(message))
                        errors.Add("Private message is empty!");
                    if (Convert.ToInt32(recipient) < 0)
                        errors.Add("Invalid recipient id: " + recipient);
                    break;
                case (int)MpMessageType.ObjectMessage:
                    if (messageParameters == null)
                        errors.Add("Object message is null!");
                    break;
                case (int)MpMessageType.BuddyMessage:
                    if (!client.BuddyManager.IsInited)
                        errors.Add(MpBuddyTexts.NotInited);
                    if (!client.BuddyManager.GetMyOnlineState())
                        errors.Add("Can't send messages while off-line");
                    if (IsEmpty(message))
                        errors.Add("Buddy message is empty!");
                    if (Convert.ToInt32(recipient) < 0)
                        errors.Add("Recipient is not online or not in your buddy list");
                    break;
                default:
                    if (IsEmpty(message))
                        errors.Add("Super User message is empty!");
                    if (recipientMode == MpMessageRecipientMode.TO_USER && !(recipient is User))
                        errors.Add("TO_USER expects a User object as recipient");
                    else if (recipientMode == MpMessageRecipientMode.TO_ROOM && !(recipient is Room))
                        errors.Add("TO_ROOM expects a Room object as recipient");
                    else if (recipientMode == MpMessageRecipientMode.TO_GROUP && !(recipient is string))
                        errors.Add("TO_GROUP expects a String object (the groupId) as recipient");
                    break;
            }
            Check(ValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutByte(MessageTypeKey, checked((byte)messageType));
            switch (messageType)
            {
                case (int)MpMessageType.PublicMessage:
                    Room target = room ?? client.LastJoinedRoom;
                    if (target == null)
                        throw new MpError("User should be joined in a room in order to send a public message");
                    parameters.PutInt(RoomIdKey, target.Id);
                    parameters.PutInt(UserIdKey, client.MySelf.Id);
                    parameters.PutUtfString(MessageKey, message);
                    PutParameters();
                    break;
                case (int)MpMessageType.PrivateMessage:
                case (int)MpMessageType.BuddyMessage:
                    parameters.PutInt(RecipientKey, Convert.ToInt32(recipient));
                    parameters.PutUtfString(MessageKey, message);
                    PutParameters();
                    break;
                case (int)MpMessageType.ObjectMessage:
                    ExecuteObjectMessage(client);
                    break;
                default:
                    parameters.PutUtfString(MessageKey, message);
                    PutParameters();
                    parameters.PutInt(RecipientModeKey, recipientMode);
                    if (recipientMode == MpMessageRecipientMode.TO_USER)
                        parameters.PutInt(RecipientKey, ((User)recipient).Id);
                    else if (recipientMode == MpMessageRecipientMode.TO_ROOM)
                        parameters.PutInt(RecipientKey, ((Room)recipient).Id);
                    else if (recipientMode == MpMessageRecipientMode.TO_GROUP)
                        parameters.PutUtfString(RecipientKey, (string)recipient);
                    break;
            }
        }

        void PutParameters()
        {
            if (messageParameters != null)
                parameters.PutMpObject(XtraParamsKey, messageParameters);
        }

        void ExecuteObjectMessage(MpClient client)
        {
            Room target = room ?? client.LastJoinedRoom;
            if (target == null)
                throw new MpError("User should be joined in a room in order to send an object message");
            var ids = new List<int>();
            var recipients = recipient as ICollection;
            if (recipients != null)
            {
                if (recipients.Count > target.Capacity)
                    throw new ArgumentException("The number of recipients is bigger than the target Room capacity: " + recipients.Count);
                foreach (object item in recipients)
                {
                    var user = item as User;
                    if (user != null && !ids.Contains(user.Id))
                        ids.Add(user.Id);
                }
            }
            parameters.PutInt(RoomIdKey, target.Id);
            parameters.PutMpObject(XtraParamsKey, messageParameters);
            if (ids.Count > 0)
                parameters.PutIntArray(RecipientKey, ids.ToArray());
        }
    }
}
