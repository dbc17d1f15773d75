// Every request kind: validation texts in rule order, and the keys it writes
// in order with their wire types.
using System;
using System.Collections.Generic;
using System.Linq;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Invitation;
using Mpx.Entities.Match;
using Mpx.Entities.Variables;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Requests;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class RequestTests
    {
        MpClient client;
        User me;
        Room hall;

        [SetUp]
        public void SetUp()
        {
            client = new MpClient();
            client.Logger.EnableConsoleTrace = false;
            me = new User(7, "me", true);
            me.PrivilegeId = 2;
            client.MySelf = me;
            hall = new MpMmoRoom(3, "hall") { IsJoined = true, MaxUsers = 3, MaxSpectators = 0 };
            hall.AddUser(me);
            client.RoomManager.AddRoom(hall);
            client.LastJoinedRoom = hall;
            client.BuddyManager.IsInited = true;
            client.BuddyManager.AddBuddy(new MpBuddy(4, "bob", true));
            client.BuddyManager.AddBuddy(new MpBuddy(5, "tmp", false, true));
        }

        [TearDown]
        public void TearDown() { client.Destroy(); }

        // "key:Type" of each entry of the request's message, in order.
        string Run(IMpRequest request)
        {
            request.Validate(client);
            request.Execute(client);
            IMpDataObject content = request.GetMessage().Content;
            return string.Join(",", content.GetKeys().Select(k => k + ":" + (MpDataType)content.GetData(k).Type));
        }

        List<string> Errors(IMpRequest request)
        {
            return Assert.Throws<MpValidationError>(() => request.Validate(client)).Errors;
        }

        static MpMatchExpression Expr() { return new MpMatchExpression("rank", MpNumberMatch.Operator3, 5); }

        [Test]
        public void KeysInOrderWithTheirWireTypes()
        {
            var events = new MpRoomEvents { AllowUserEnter = true, AllowUserExit = true, AllowUserCountChange = true, AllowUserVariablesUpdate = true };
            var game = new MpRoomSettings("g1") { GroupId = "games", IsGame = true, MaxUsers = 200, MaxSpectators = 0, Password = "pw", Events = events };
            var mmo = new MpMmoRoomSettings("w") { DefaultAoi = new MpVec3D(1, 2, 3), MapLimits = new MpMapLimits(new MpVec3D(0, 0, 0), new MpVec3D(9, 9, 9)) };
            var ext = new MpRoomSettings("x") { Extension = new MpRoomExtension("id", "cls") };
            var twoVars = new List<MpRoomVariable> { new MpRoomVariable("a", 1), new MpRoomVariable("b", "t") };
            var cases = new[]
            {
                new { Request = (IMpRequest)new MpExtensionRequest("cmd", null), Keys = "c:UtfString,r:Int,p:MpObject" },
                new { Request = (IMpRequest)new MpHandshakeRequest("1.5.2", null, "d"), Keys = "api:UtfString,cl:UtfString,bin:Bool" },
                new { Request = (IMpRequest)new MpHandshakeRequest("1.5.2", "tok", "d"), Keys = "api:UtfString,cl:UtfString,bin:Bool,rt:UtfString" },
                new { Request = (IMpRequest)new MpCreateRoomRequest(game, true, hall), Keys = "n:UtfString,g:UtfString,p:UtfString,ig:Bool,s:Short,ms:Short,mv:Short,ev:BoolArray,aj:Bool,rl:Int" },
                new { Request = (IMpRequest)new MpCreateRoomRequest(mmo), Keys = "n:UtfString,g:UtfString,p:UtfString,ig:Bool,s:Short,ms:Short,mv:Short,aoi:IntArray,lol:IntArray,hil:IntArray,lb:Short,pu:Short,sep:Bool,aj:Bool" },
                new { Request = (IMpRequest)new MpCreateRoomRequest(ext), Keys = "n:UtfString,g:UtfString,p:UtfString,ig:Bool,s:Short,ms:Short,mv:Short,xn:UtfString,xc:UtfString,aj:Bool" },
                new { Request = (IMpRequest)new MpJoinRoomRequest(0), Keys = "i:Int" },
                new { Request = (IMpRequest)new MpJoinRoomRequest(""), Keys = "n:UtfString" },
                new { Request = (IMpRequest)new MpJoinRoomRequest(hall, null), Keys = "i:Int" },
                new { Request = (IMpRequest)new MpJoinRoomRequest("r", "pw", -1, true), Keys = "n:UtfString,p:UtfString,l:Int,sp:Bool" },
                new { Request = (IMpRequest)new MpLeaveRoomRequest(), Keys = "" },
                new { Request = (IMpRequest)new MpPublicMessageRequest("hi"), Keys = "t:Byte,r:Int,u:Int,m:UtfString" },
                new { Request = (IMpRequest)new MpPrivateMessageRequest("hi", 9, new MpDataObject()), Keys = "t:Byte,rc:Int,m:UtfString,p:MpObject" },
                new { Request = (IMpRequest)new MpModeratorMessageRequest("x", new MpMessageRecipientMode(1, hall)), Keys = "t:Byte,m:UtfString,rm:Int,rc:Int" },
                new { Request = (IMpRequest)new MpObjectMessageRequest(new MpDataObject(), null, new List<User> { me, me, new User(8, "b") }), Keys = "t:Byte,r:Int,p:MpObject,rc:IntArray" },
                new { Request = (IMpRequest)new MpObjectMessageRequest(new MpDataObject()), Keys = "t:Byte,r:Int,p:MpObject" },
                new { Request = (IMpRequest)new MpKickUserRequest(9, "", -4), Keys = "u:Int,d:Int" },
                new { Request = (IMpRequest)new MpBanUserRequest(9), Keys = "u:Int,d:Int,bm:Int,dh:Int" },
                new { Request = (IMpRequest)new MpChangeRoomNameRequest(hall, "n2"), Keys = "r:Int,n:UtfString" },
                new { Request = (IMpRequest)new MpChangeRoomPasswordRequest(hall, ""), Keys = "r:Int,p:UtfString" },
                new { Request = (IMpRequest)new MpChangeRoomCapacityRequest(hall, 4, 1), Keys = "r:Int,u:Int,sc:Int" },
                new { Request = (IMpRequest)new MpSubscribeRoomGroupRequest("g"), Keys = "g:UtfString" },
                new { Request = (IMpRequest)new MpUnsubscribeRoomGroupRequest("g"), Keys = "g:UtfString" },
                new { Request = (IMpRequest)new MpSpectatorToPlayerRequest(), Keys = "r:Int" },
                new { Request = (IMpRequest)new MpPlayerToSpectatorRequest(hall), Keys = "r:Int" },
                new { Request = (IMpRequest)new MpSetRoomVariablesRequest(twoVars), Keys = "vl:MpArray,r:Int" },
                new { Request = (IMpRequest)new MpSetUserVariablesRequest(new List<MpUserVariable> { new MpUserVariable("a", 1) }), Keys = "vl:MpArray" },
                new { Request = (IMpRequest)new MpAddBuddyRequest("tmp"), Keys = "bn:UtfString" },
                new { Request = (IMpRequest)new MpBlockBuddyRequest("bob", false), Keys = "bn:UtfString,bs:Bool" },
                new { Request = (IMpRequest)new MpRemoveBuddyRequest("bob"), Keys = "bn:UtfString" },
                new { Request = (IMpRequest)new MpSetBuddyVariablesRequest(new List<MpBuddyVariable> { new MpBuddyVariable("$x", 1) }), Keys = "bv:MpArray" },
                new { Request = (IMpRequest)new MpInviteUsersRequest(new List<object> { me, new User(8, "b"), new MpBuddy(4, "bob") }, 5, null), Keys = "iu:IntArray,t:Short" },
                new { Request = (IMpRequest)new MpInvitationReplyRequest(new MpInvitation(me, me) { Id = 3 }, MpInvitationReply.ACCEPT), Keys = "i:Int,r:Byte" },
                new { Request = (IMpRequest)new MpQuickJoinGameRequest(Expr(), new List<string> { "g" }), Keys = "gl:UtfStringArray,e:MpArray" },
                new { Request = (IMpRequest)new MpQuickJoinGameRequest(null, new List<Room> { hall }, hall), Keys = "l:IntArray,lv:Int" },
                new { Request = (IMpRequest)new MpFindRoomsRequest(Expr()), Keys = "e:MpArray" },
                new { Request = (IMpRequest)new MpFindRoomsRequest(Expr(), "g", 3), Keys = "e:MpArray,g:UtfString,lm:Short" },
                new { Request = (IMpRequest)new MpFindUsersRequest(Expr(), hall, 2), Keys = "e:MpArray,r:Int,lm:Short" },
                new { Request = (IMpRequest)new MpSetUserPositionRequest(new MpVec3D(1f, 2f, 3f)), Keys = "r:Int,po:FloatArray" },
                new { Request = (IMpRequest)new MpCreateGameRequest(new MpGameSettings("gm")), Keys = "n:UtfString,g:UtfString,p:UtfString,ig:Bool,s:Short,ms:Short,mv:Short,aj:Bool,gp:Bool,mp:Short,ie:Short,ll:Bool,ns:Bool,ip:IntArray,sr:UtfStringArray" },
                new { Request = (IMpRequest)new MpGoOnlineRequest(false), Keys = "os:Bool" },
                new { Request = (IMpRequest)new MpPingPongRequest(), Keys = "" },
            };
            client.BuddyManager.SetMyOnlineState(true);
            foreach (var c in cases)
                Assert.AreEqual(c.Keys, Run(c.Request), c.Request.ToString());
            Assert.IsFalse(client.BuddyManager.GetMyOnlineState());
        }

        [Test]
        public void ValuesThatTheWireCarries()
        {
            IMpDataObject ext = Message(new MpExtensionRequest("cmd", null), 1).Content;
            Assert.AreEqual(-1, ext.GetInt(MpProtocolTable.RoomKey));
            Assert.AreEqual(0, ext.GetMpObject(MpProtocolTable.ParamObjectKey).Size());
            Assert.IsTrue(Message(new MpExtensionRequest("c", null, hall, true), 1).IsUDP);
            Assert.IsFalse(Message(new MpPingPongRequest(), 0).IsUDP);
            Assert.AreEqual(0, Message(new MpKickUserRequest(9, "", -4), 0).Content.GetInt(MpProtocolTable.DelayKey));
            var objects = Message(new MpObjectMessageRequest(new MpDataObject(), null, new List<User> { me, me, new User(8, "b") }), 0).Content;
            CollectionAssert.AreEqual(new[] { 7, 8 }, objects.GetIntArray(MpProtocolTable.GenericRecipientKey));
            var invite = Message(new MpInviteUsersRequest(new List<object> { me, new User(8, "b"), new MpBuddy(4, "bob") }, 5, null), 0).Content;
            CollectionAssert.AreEqual(new[] { 8, 4 }, invite.GetIntArray(MpProtocolTable.InvitedUsersKey));
            var request = new MpPingPongRequest();
            Assert.AreNotSame(request.GetMessage(), request.GetMessage());
            Assert.AreSame(request.GetMessage().Content, request.GetMessage().Content);
            Assert.AreEqual(29, request.GetMessage().Id);

            client.MySelf = null;
            client.ApplyConfig(new MpConfigData { Zone = "Z" });
            var login = new MpLoginRequest("ann", null, "");
            var content = Message(login, 0).Content;
            Assert.AreEqual("Z", content.GetUtfString(MpProtocolTable.ZoneKey));
            Assert.AreEqual(MpRequestBase.DefaultLiteral, content.GetUtfString(MpProtocolTable.LoginPasswordKey));
            Assert.AreEqual(MpPasswordHash.DigestText("pw"), Message(new MpLoginRequest("ann", "pw", "z"), 0).Content.GetUtfString(MpProtocolTable.LoginPasswordKey));
        }

        IMessage Message(IMpRequest request, int controller)
        {
            request.Validate(client);
            request.Execute(client);
            IMessage message = request.GetMessage();
            Assert.AreEqual(controller, message.TargetController);
            return message;
        }

        [Test]
        public void ValidationTextsInRuleOrder()
        {
            var nameless = new MpRoomSettings("") { MaxUsers = 0 };
            var cleared = new MpExtensionRequest("", null) { ExtensionParameters = null };
            var cases = new[]
            {
                new { Request = (IMpRequest)cleared, Errors = new[] { "Missing extension command", "Missing extension parameters" } },
                new { Request = (IMpRequest)new MpLoginRequest("a", "b", "z"), Errors = new[] { "You are already logged in. Logout first" } },
                new { Request = (IMpRequest)new MpCreateRoomRequest(nameless), Errors = new[] { "Missing room name", "maxUsers must be > 0" } },
                new { Request = (IMpRequest)new MpJoinRoomRequest(null), Errors = new[] { "Missing Room id or name, you should provide at least one" } },
                new { Request = (IMpRequest)new MpGenericMessageRequest(), Errors = new[] { "Unsupported message type: -1" } },
                new { Request = (IMpRequest)new MpBuddyMessageRequest("hi", null), Errors = new[] { "Recipient is not online or not in your buddy list" } },
                new { Request = (IMpRequest)new MpModeratorMessageRequest("x", new MpMessageRecipientMode(2, hall)), Errors = new[] { "TO_GROUP expects a String object (the groupId) as recipient" } },
                new { Request = (IMpRequest)new MpChangeRoomNameRequest(null, ""), Errors = new[] { "Provided room is null", "Invalid new room name. It must be a non-null and non-empty string." } },
                new { Request = (IMpRequest)new MpSubscribeRoomGroupRequest(""), Errors = new[] { "Invalid groupId. Must be a string with at least 1 character." } },
                new { Request = (IMpRequest)new MpSetRoomVariablesRequest(null, new Room(50, "other")), Errors = new[] { "You are not joined in the target room", "No variables were specified" } },
                new { Request = (IMpRequest)new MpInitBuddyListRequest(), Errors = new[] { "Buddy List is already initialized." } },
                new { Request = (IMpRequest)new MpAddBuddyRequest("bob"), Errors = new[] { "Can't add buddy, it is already in your list: bob" } },
                new { Request = (IMpRequest)new MpBlockBuddyRequest("bob", true), Errors = new[] { "BuddyBlock flag is already in the requested state: True, for buddy: bob" } },
                new { Request = (IMpRequest)new MpRemoveBuddyRequest(""), Errors = new[] { "Can't remove buddy, it's not in your list: " } },
                new { Request = (IMpRequest)new MpInviteUsersRequest(Enumerable.Repeat((object)me, 9).ToList(), 4, null), Errors = new[] { "Too many invitations. Max allowed from client side is: 8", "SecondsForAnswer value is out of range (5-300)" } },
                new { Request = (IMpRequest)new MpInviteUsersRequest(new List<object> { me }, 301, null), Errors = new[] { "SecondsForAnswer value is out of range (5-300)" } },
                new { Request = (IMpRequest)new MpInvitationReplyRequest(null, MpInvitationReply.REFUSE), Errors = new[] { "Missing invitation object" } },
                new { Request = (IMpRequest)new MpQuickJoinGameRequest(null, Enumerable.Repeat(hall, 33).ToList()), Errors = new[] { "Too many Rooms specified in the whereToSearch parameter. Client limit is: 32" } },
                new { Request = (IMpRequest)new MpFindUsersRequest(null), Errors = new[] { "Missing Match Expression" } },
                new { Request = (IMpRequest)new MpSetUserPositionRequest(null, new Room(50, "plain")), Errors = new[] { "Position must be a valid Vec3D", "Selected Room is not an MMORoom" } },
                new { Request = (IMpRequest)new MpCreateGameRequest(new MpGameSettings("g") { MaxUsers = 1, InvitationExpiryTime = 4 }), Errors = new[] { "maxUsers is less than minPlayersToStartGame", "Expiry time value is out of range (5-300)" } },
            };
            client.BuddyManager.SetMyOnlineState(true);
            foreach (var c in cases)
                CollectionAssert.AreEqual(c.Errors, Errors(c.Request), c.Request.ToString());

            // The inner create-room check raises its own error first.
            var inner = Assert.Throws<MpValidationError>(() => new MpCreateGameRequest(new MpGameSettings("")).Validate(client));
            Assert.AreEqual("CreateRoom request error", inner.Message);
            Assert.Throws<ArgumentException>(() => new MpMessageRecipientMode(4, null));
            Assert.Throws<ArgumentException>(() => new MpModeratorMessageRequest("x", null));

            client.MySelf = null;
            client.LastJoinedRoom = null;
            hall.IsJoined = false;
            CollectionAssert.AreEqual(new[] { "You are not logged in at the moment!" }, Errors(new MpLogoutRequest()));
            CollectionAssert.AreEqual(new[] { "You are not joined in any Room" }, Errors(new MpPlayerToSpectatorRequest()));
            CollectionAssert.AreEqual(new[] { "You are not joined in any Room" }, Errors(new MpLeaveRoomRequest()));
            CollectionAssert.AreEqual(new[] { "You don't have enough permissions to execute this request." }, Errors(new MpKickUserRequest(1)));
            CollectionAssert.AreEqual(new[] { "Position must be a valid Vec3D", "You are not joined in any room", "Selected Room is not an MMORoom" },
                Errors(new MpSetUserPositionRequest(null)));
            CollectionAssert.AreEqual(new[] { "Missing Zone name" }, Errors(new MpLoginRequest("a", "b", "")));
        }

        [Test]
        public void ObjectMessageBeyondTheRoomCapacityFails()
        {
            var users = new List<User> { new User(1, "a"), new User(2, "b"), new User(3, "c"), new User(4, "d") };
            var request = new MpObjectMessageRequest(new MpDataObject(), hall, users);
            request.Validate(client);
            Assert.Throws<ArgumentException>(() => request.Execute(client));
        }
    }
}
