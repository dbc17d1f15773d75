// The system controller driven by scripted server messages that go through the
// codec's binary form, checking the model and the exact events raised.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using Mpx.Controllers;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Invitation;
using Mpx.Entities.Variables;
using Mpx.Link;
using NUnit.Framework;
using T = Mpx.Core.MpProtocolTable;
using C = Mpx.Controllers.MpSystemController;

namespace NetClientTests
{
    // Wire arrays of the model's entities.
    static class Wire
    {
        public static MpDataArray Var(string name, MpVariableType type, object value, bool roomFlags = false)
        {
            var a = new MpDataArray();
            a.AddUtfString(name);
            a.AddByte((byte)type);
            switch (type)
            {
                case MpVariableType.Null: a.AddNull(); break;
                case MpVariableType.Bool: a.AddBool((bool)value); break;
                case MpVariableType.Int: a.AddInt((int)value); break;
                case MpVariableType.Double: a.AddDouble((double)value); break;
                case MpVariableType.String: a.AddUtfString((string)value); break;
                case MpVariableType.Object: a.AddMpObject((IMpDataObject)value); break;
                case MpVariableType.Array: a.AddMpArray((IMpDataArray)value); break;
            }
            if (roomFlags)
            {
                a.AddBool(true);
                a.AddBool(false);
            }
            return a;
        }

        public static MpDataArray List(params IMpDataArray[] items)
        {
            var a = new MpDataArray();
            foreach (IMpDataArray item in items)
                a.AddMpArray(item);
            return a;
        }

        public static MpDataArray User(int id, string name, short playerId = 1, params IMpDataArray[] vars)
        {
            var a = new MpDataArray();
            a.AddInt(id);
            a.AddUtfString(name);
            a.AddShort(0);
            a.AddShort(playerId);
            a.AddMpArray(List(vars));
            return a;
        }

        public static MpDataArray Room(int id, string name, string group = "default", bool game = false, bool mmo = false,
            bool limits = true)
        {
            var a = new MpDataArray();
            a.AddInt(id);
            a.AddUtfString(name);
            a.AddUtfString(group);
            a.AddBool(game);
            a.AddBool(false);
            a.AddBool(true);
            a.AddShort(7);
            a.AddShort(20);
            a.AddMpArray(List(Var("topic", MpVariableType.String, "chat", true)));
            a.AddShort(3);
            a.AddShort(5);
            if (mmo)
            {
                a.AddIntArray(new[] { 1, 2, 3 });
                a.AddFloatArray(new[] { 0f, 0f, 0f });
                if (limits)
                    a.AddFloatArray(new[] { 10f, 10f, 10f });
                else
                    a.AddNull();
            }
            return a;
        }

        public static MpDataArray Buddy(int id, string name, bool flagged, params IMpDataArray[] vars)
        {
            var a = new MpDataArray();
            a.AddInt(id);
            a.AddUtfString(name);
            a.AddBool(flagged);
            a.AddMpArray(List(vars));
            return a;
        }

        public static MpDataArray Item(int id, params object[] extra)
        {
            var a = new MpDataArray();
            a.AddInt(id);
            a.AddMpArray(List(Var("hp", MpVariableType.Int, 10)));
            foreach (object e in extra)
                a.AddIntArray((int[])e);
            return a;
        }
    }

    [TestFixture]
    public class SystemControllerTests
    {
        StubClient client;
        MpSystemController controller;
        MpProtocolCodec codec;
        List<BaseEvent> events;
        StubFacade facade;

        [SetUp]
        public void SetUp()
        {
            client = new StubClient();
            client.Logger.EnableEventDispatching = false;
            controller = new MpSystemController(client);
            client.AddController(0, controller);
            codec = new MpProtocolCodec(client, client);
            events = client.Events;
            facade = client.Facade;
        }

        // Sends one server message through the binary form to the controller.
        void Receive(int action, MpDataObject content)
        {
            var packet = new MpDataObject();
            packet.PutByte(T.ControllerIdKey, 0);
            packet.PutShort(T.ActionIdKey, (short)action);
            packet.PutMpObject(T.ParametersKey, content);
            codec.OnPacketRead(packet.ToBinary());
        }

        static MpDataObject Obj(params object[] pairs)
        {
            var o = new MpDataObject();
            for (int i = 0; i < pairs.Length; i += 2)
            {
                var key = (string)pairs[i];
                object v = pairs[i + 1];
                if (v is int) o.PutInt(key, (int)v);
                else if (v is short) o.PutShort(key, (short)v);
                else if (v is byte) o.PutByte(key, (byte)v);
                else if (v is bool) o.PutBool(key, (bool)v);
                else if (v is string) o.PutUtfString(key, (string)v);
                else if (v is string[]) o.PutUtfStringArray(key, (string[])v);
                else if (v is int[]) o.PutIntArray(key, (int[])v);
                else if (v is IMpDataArray) o.PutMpArray(key, (IMpDataArray)v);
                else if (v is IMpDataObject) o.PutMpObject(key, (IMpDataObject)v);
                else throw new ArgumentException(v.GetType().Name);
            }
            return o;
        }

        string[] Types() { return events.Select(e => e.Type).ToArray(); }
        Hashtable Params(int i) { return (Hashtable)events[i].Params; }

        User Login(string zone = "lobby")
        {
            Receive(1, Obj(T.ListKey, Wire.List(Wire.Room(1, "Hall"), Wire.Room(2, "Garden", "outdoor")),
                T.LoginUserIdKey, 7, T.LoginUserNameKey, "me", T.LoginPrivilegeKey, (short)2,
                T.LoginReconnectionKey, (short)30, T.ZoneKey, zone, T.ParamObjectKey, new MpDataObject()));
            return facade.MySelf;
        }

        void Join(int roomId, string name, params IMpDataArray[] users)
        {
            Receive(4, Obj(T.RoomKey, Wire.Room(roomId, name), T.JoinRoomUserListKey, Wire.List(users)));
        }

        [Test]
        public void LoginCreatesOwnUserAndRaisesLoginAfterTheFacadeHandler()
        {
            string zoneAtLogin = null;
            facade.AddListener(MpEvent.LOGIN, e => zoneAtLogin = facade.CurrentZone);
            User me = Login();
            Assert.That(me.IsItMe && me.Id == 7 && me.Name == "me" && me.PrivilegeId == 2);
            Assert.AreSame(me, facade.UserManager.GetUserById(7));
            Assert.AreSame(facade.UserManager, me.UserManager);
            Assert.AreEqual(30, client.ReconnectionSeconds);
            Assert.AreEqual(2, facade.RoomManager.GetRoomCount());
            CollectionAssert.AreEqual(new[] { "default", "outdoor" }, facade.RoomManager.GetRoomGroups());
            Assert.AreEqual("lobby", zoneAtLogin);
            CollectionAssert.AreEqual(new[] { MpEvent.LOGIN }, Types());
            Assert.AreEqual("lobby", Params(0)[C.ParamZone]);
            Assert.AreSame(me, Params(0)[C.ParamUser]);
        }

        [Test]
        public void FailuresCarryTheTableTextAndTheCodeAndLeaveTheModel()
        {
            var cases = new[]
            {
                new { Action = 1, Type = MpEvent.LOGIN_ERROR },
                new { Action = 4, Type = MpEvent.ROOM_JOIN_ERROR },
                new { Action = 6, Type = MpEvent.ROOM_CREATION_ERROR },
                new { Action = 8, Type = MpEvent.ROOM_NAME_CHANGE_ERROR },
                new { Action = 15, Type = MpEvent.ROOM_GROUP_SUBSCRIBE_ERROR },
                new { Action = 17, Type = MpEvent.USER_TO_PLAYER_ERROR },
                new { Action = 200, Type = MpBuddyEvent.BUDDY_ERROR },
                new { Action = 205, Type = MpBuddyEvent.BUDDY_ERROR },
                new { Action = 301, Type = MpEvent.INVITATION_REPLY_ERROR },
                new { Action = 303, Type = MpEvent.ROOM_JOIN_ERROR },
            };
            foreach (var c in cases)
            {
                events.Clear();
                Receive(c.Action, Obj(T.ErrorCodeKey, (short)2, T.ErrorParamsKey, new[] { "a", "b" }));
                CollectionAssert.AreEqual(new[] { c.Type }, Types(), "action " + c.Action);
                Assert.AreEqual(MpErrorCodes.GetErrorMessage(2, "a", "b"), Params(0)[C.ParamErrorMessage]);
                Assert.AreEqual((short)2, Params(0)[C.ParamErrorCode]);
            }
            Assert.IsNull(facade.MySelf);
            Assert.AreEqual(0, facade.RoomManager.GetRoomCount());
        }

        [Test]
        public void JoinFilesRoomUsersAndPlayerIds()
        {
            User me = Login();
            facade.IsJoining = true;
            Join(1, "Hall", Wire.User(7, "me", 1), Wire.User(8, "ann", -1));
            Room room = facade.RoomManager.GetRoomById(1);
            Assert.IsFalse(facade.IsJoining);
            Assert.IsTrue(room.IsJoined);
            Assert.AreSame(room, facade.LastJoinedRoom);
            Assert.AreEqual(2, room.UserList.Count);
            Assert.AreSame(me, room.GetUserById(7));
            Assert.AreEqual(1, me.GetPlayerId(room));
            Assert.IsTrue(room.GetUserById(8).IsSpectatorInRoom(room));
            Assert.AreEqual(MpEvent.ROOM_JOIN, events.Last().Type);
        }

        [Test]
        public void UserLostInThreeRoomsGivesThreeExitEvents()
        {
            Login();
            var ann = Wire.User(8, "ann");
            Join(1, "Hall", ann);
            Join(2, "Garden", ann);
            Join(3, "Roof", ann);
            User user = facade.UserManager.GetUserById(8);
            events.Clear();
            Receive(1002, Obj(C.UserIdKey, 8));
            CollectionAssert.AreEqual(Enumerable.Repeat(MpEvent.USER_EXIT_ROOM, 3).ToArray(), Types());
            CollectionAssert.AreEquivalent(new[] { 1, 2, 3 }, events.Select(e => ((Room)((Hashtable)e.Params)[C.ParamRoom]).Id));
            Assert.That(events.Select(e => e.Params).Distinct().Count(), Is.EqualTo(3));
            Assert.IsFalse(facade.RoomManager.GetRoomList().Any(r => r.ContainsUser(user)));
        }

        [Test]
        public void RoomArraysOfElevenAndFourteenElements()
        {
            Login();
            Receive(6, Obj(T.RoomKey, Wire.Room(20, "plain", game: true)));
            Receive(6, Obj(T.RoomKey, Wire.Room(21, "space", mmo: true)));
            Receive(6, Obj(T.RoomKey, Wire.Room(22, "open", mmo: true, limits: false)));
            Room plain = facade.RoomManager.GetRoomById(20);
            var space = facade.RoomManager.GetRoomById(21) as MpMmoRoom;
            var open = facade.RoomManager.GetRoomById(22) as MpMmoRoom;
            Assert.AreEqual(typeof(Room), plain.GetType());
            Assert.That(plain.IsGame && !plain.Flag4 && plain.Flag5);
            Assert.AreEqual(7, plain.UserCount);
            Assert.AreEqual(3, plain.SpectatorCount);
            Assert.AreEqual(25, plain.Capacity);
            Assert.IsTrue(plain.GetVariable("topic").FirstFlag);
            Assert.IsNotNull(space);
            Assert.AreEqual(2, space.DefaultVector.IntY);
            Assert.AreEqual(10f, space.UpperLimit.FloatZ);
            Assert.IsNull(open.LowerLimit);
            Assert.IsNull(open.UpperLimit);
            Assert.AreEqual(3, Types().Count(t => t == MpEvent.ROOM_ADD));
        }

        [Test]
        public void VariablesOfEveryTypeUpdateAndDelete()
        {
            Login();
            Join(1, "Hall", Wire.User(8, "ann"));
            var nested = new MpDataObject();
            nested.PutInt("x", 1);
            var list = new MpDataArray();
            list.AddUtfString("y");
            var values = new object[] { null, true, 5, 2.5, "text", nested, list };
            var vars = Wire.List(Enumerable.Range(0, 7)
                .Select(i => (IMpDataArray)Wire.Var("v" + i, (MpVariableType)i, values[i])).ToArray());
            var roomVars = Wire.List(Enumerable.Range(0, 7)
                .Select(i => (IMpDataArray)Wire.Var("v" + i, (MpVariableType)i, values[i], true)).ToArray());
            events.Clear();
            Receive(12, Obj(T.UserKey, 8, T.VariableListKey, vars));
            Receive(11, Obj(T.RoomKey, 1, T.VariableListKey, roomVars));
            User ann = facade.UserManager.GetUserById(8);
            Room hall = facade.RoomManager.GetRoomById(1);
            Assert.IsFalse(ann.ContainsVariable("v0"));
            Assert.IsTrue(ann.GetVariable("v1").GetBoolValue());
            Assert.AreEqual(5, ann.GetVariable("v2").GetIntValue());
            Assert.AreEqual(2.5, hall.GetVariable("v3").GetDoubleValue());
            Assert.AreEqual("text", hall.GetVariable("v4").GetStringValue());
            Assert.AreEqual(1, ann.GetVariable("v5").GetMpObjectValue().GetInt("x"));
            Assert.AreEqual("y", hall.GetVariable("v6").GetMpArrayValue().GetUtfString(0));
            CollectionAssert.AreEqual(new[] { MpEvent.USER_VARIABLES_UPDATE, MpEvent.ROOM_VARIABLES_UPDATE }, Types());
            CollectionAssert.AreEqual(Enumerable.Range(0, 7).Select(i => "v" + i), (List<string>)Params(0)[C.ParamChangedVars]);

            events.Clear();
            Receive(12, Obj(T.UserKey, 8, T.VariableListKey, Wire.List(Wire.Var("v2", MpVariableType.Null, null))));
            Assert.IsFalse(ann.ContainsVariable("v2"));
            Receive(12, Obj(T.UserKey, 99, T.VariableListKey, vars));
            Receive(11, Obj(T.RoomKey, 99, T.VariableListKey, roomVars));
            CollectionAssert.AreEqual(new[] { MpEvent.USER_VARIABLES_UPDATE }, Types());
        }

        [Test]
        public void BuddyListVariablesAndBlocking()
        {
            User me = Login();
            var online = Wire.Var(MpReservedBuddyVariables.OnlineVariableName, MpVariableType.Bool, true);
            Receive(200, Obj(T.BuddyListKey, Wire.List(Wire.Buddy(3, "bob", false), Wire.Buddy(4, "cy", true)),
                T.MaxVariablesKey, Wire.List(online), T.BuddyStateKey, new[] { "Available", "Away" }));
            var buddies = facade.BuddyManager;
            Assert.IsTrue(buddies.IsInited);
            Assert.IsTrue(buddies.GetMyOnlineState());
            CollectionAssert.AreEqual(new[] { "Available", "Away" }, buddies.BuddyStates);
            Assert.AreEqual(2, ((List<MpBuddy>)Params(1)[C.ParamBuddyList]).Count);

            Receive(202, Obj(T.BuddyNameKey, "bob", T.BuddyStateKey, true));
            Assert.IsTrue(buddies.GetBuddyByName("bob").IsFlagged);
            Receive(204, Obj(T.BuddyNameKey, "bob", T.BuddyVariablesKey,
                Wire.List(Wire.Var("$age", MpVariableType.Int, 30), Wire.Var("mood", MpVariableType.String, "ok"))));
            Assert.AreEqual("ok", buddies.GetBuddyByName("bob").GetVariable("mood").GetStringValue());
            Receive(205, Obj(T.BuddyNameKey, "bob", T.BuddyOnlineStateKey, (byte)2, T.BuddyIdKey, 33));
            MpBuddy bob = buddies.GetBuddyByName("bob");
            Assert.AreEqual(33, bob.Id);
            Assert.IsFalse(bob.IsOnline);
            Assert.IsFalse(bob.ContainsVariable("mood"));
            Assert.IsTrue(bob.ContainsVariable("$age"));
            Receive(205, Obj(T.BuddyNameKey, "nobody", T.BuddyOnlineStateKey, (byte)0, T.BuddyIdKey, 1));
            Receive(205, Obj(T.BuddyNameKey, me.Name, T.BuddyOnlineStateKey, (byte)1, T.BuddyIdKey, 7));
            Assert.IsFalse(buddies.GetMyOnlineState());
            Assert.IsNull(Params(events.Count - 1)[C.ParamBuddy]);
            Assert.AreEqual(true, Params(events.Count - 1)[C.ParamIsItMe]);
            // While offline, other buddies' changes raise nothing.
            int before = events.Count;
            Receive(204, Obj(T.BuddyNameKey, "cy", T.BuddyVariablesKey, Wire.List(Wire.Var("mood", MpVariableType.String, "x"))));
            Assert.AreEqual(before, events.Count);
            Receive(203, Obj(T.BuddyNameKey, "cy"));
            Receive(201, Obj(T.AddBuddyKey, Wire.Buddy(5, "dee", false)));
            Assert.IsFalse(buddies.ContainsBuddy("cy"));
            Assert.IsTrue(buddies.ContainsBuddy("dee"));
            CollectionAssert.AreEqual(new[] { MpEvent.LOGIN, MpBuddyEvent.BUDDY_LIST_INIT, MpBuddyEvent.BUDDY_FLAG_CHANGE,
                MpBuddyEvent.BUDDY_VARIABLES_UPDATE, MpBuddyEvent.BUDDY_ONLINE_STATE_UPDATE, MpBuddyEvent.BUDDY_ONLINE_STATE_UPDATE,
                MpBuddyEvent.BUDDY_REMOVE, MpBuddyEvent.BUDDY_ADD }, Types());
        }

        [Test]
        public void MmoItemsEnterAndLeaveTheAreaOfInterest()
        {
            Login();
            Receive(4, Obj(T.RoomKey, Wire.Room(9, "world", mmo: true), T.JoinRoomUserListKey, Wire.List()));
            var room = (MpMmoRoom)facade.RoomManager.GetRoomById(9);
            var mover = Wire.User(8, "ann");
            mover.AddIntArray(new[] { 4, 5, 6 });
            events.Clear();
            Receive(30, Obj(T.RoomKey, 9, T.AreaRemovedUsersKey, new int[0], T.AreaAddedUsersKey, Wire.List(mover),
                T.AreaRemovedItemsKey, new int[0], T.AreaAddedItemsKey, Wire.List(Wire.Item(50, new[] { 1, 1, 1 }), Wire.Item(51))));
            Assert.AreEqual(2, room.GetMmoItems().Count);
            Assert.AreEqual(1, room.GetMmoItem(50).AreaEntryPoint.IntX);
            Assert.IsNull(room.GetMmoItem(51).AreaEntryPoint);
            Assert.AreEqual(5, room.GetUserById(8).AreaEntryPoint.IntY);
            Assert.AreSame(room, Params(0)[C.ParamRoom]);

            Receive(1007, Obj(T.RoomKey, 9, T.IdKey, 50, T.PositionKey, Wire.List(Wire.Var("hp", MpVariableType.Int, 3))));
            Assert.AreEqual(3, room.GetMmoItem(50).GetVariable("hp").GetIntValue());
            Receive(1007, Obj(T.RoomKey, 9, T.IdKey, 77, T.PositionKey, Wire.List()));

            Receive(30, Obj(T.RoomKey, 9, T.AreaRemovedUsersKey, new[] { 8, 99 }, T.AreaAddedUsersKey, Wire.List(),
                T.AreaRemovedItemsKey, new[] { 50, 77 }, T.AreaAddedItemsKey, Wire.List()));
            CollectionAssert.AreEqual(new[] { 51 }, room.GetMmoItems().Select(i => i.Id));
            Assert.IsNull(room.GetUserById(8));
            Hashtable last = Params(2);
            Assert.AreEqual(1, ((List<IMMOItem>)last[C.ParamRemovedItems]).Count);
            Assert.AreEqual(1, ((List<User>)last[C.ParamRemovedUsers]).Count);
            CollectionAssert.AreEqual(new[] { MpEvent.PROXIMITY_LIST_UPDATE, MpEvent.MMO_ITEM_VARIABLES_UPDATE,
                MpEvent.PROXIMITY_LIST_UPDATE }, Types());

            // A plain room cannot take items: the message fails and raises nothing.
            Join(1, "Hall");
            events.Clear();
            Assert.Throws<Mpx.Exceptions.MpError>(() => Receive(30, Obj(T.RoomKey, 1, T.AreaRemovedUsersKey, new int[0],
                T.AreaAddedUsersKey, Wire.List(), T.AreaRemovedItemsKey, new int[0], T.AreaAddedItemsKey, Wire.List(Wire.Item(1)))));
            Assert.IsEmpty(events);
        }

        [Test]
        public void NotificationsAboutUnknownThingsChangeNothing()
        {
            Login();
            Receive(1000, Obj(C.RoomIdKey, 55, C.UserIdKey, Wire.User(8, "ann")));
            Receive(1001, Obj(C.RoomIdKey, 55, C.UserCountKey, (short)4));
            Receive(1003, Obj(C.RoomIdKey, 55));
            Receive(1004, Obj(C.RoomIdKey, 55, C.UserIdKey, 8));
            Receive(1002, Obj(C.UserIdKey, 8));
            Receive(7, Obj(T.MessageTypeKey, (byte)6));
            Receive(42, Obj());
            Assert.AreEqual(1, events.Count);
            Assert.IsFalse(facade.UserManager.ContainsUserId(8));
        }

        [Test]
        public void CountsEnterExitAndManagedRooms()
        {
            User me = Login();
            Receive(1001, Obj(C.RoomIdKey, 1, C.UserCountKey, (short)4));
            Assert.AreEqual(4, facade.RoomManager.GetRoomById(1).UserCount);
            Assert.AreEqual(0, Params(1)[C.ParamSpectatorCount]);

            Join(1, "Hall", Wire.User(7, "me"));
            Receive(1000, Obj(C.RoomIdKey, 1, C.UserIdKey, Wire.User(8, "ann")));
            Assert.IsNotNull(facade.RoomManager.GetRoomById(1).GetUserById(8));
            Receive(1004, Obj(C.RoomIdKey, 1, C.UserIdKey, 7));
            Room hall = facade.RoomManager.GetRoomById(1);
            Assert.IsFalse(hall.IsJoined);
            Assert.IsNull(facade.LastJoinedRoom);

            Join(40, "Outside", Wire.User(7, "me"));
            Room outside = facade.RoomManager.GetRoomById(40);
            outside.IsManaged = false;
            Receive(1004, Obj(C.RoomIdKey, 40, C.UserIdKey, me.Id));
            Assert.IsNull(facade.RoomManager.GetRoomById(40));
        }

        [Test]
        public void GenericMessagesAndSearches()
        {
            User me = Login();
            Join(1, "Hall", Wire.User(8, "ann"));
            var sender = Wire.User(90, "mod");
            Receive(7, Obj(T.MessageTypeKey, (byte)0, T.RoomKey, 1, T.UserKey, 8, T.MessageKey, "hi", T.ParamObjectKey, new MpDataObject()));
            Receive(7, Obj(T.MessageTypeKey, (byte)1, T.UserKey, 90, T.MessageKey, "psst", T.GenericSenderDataKey, sender));
            Receive(7, Obj(T.MessageTypeKey, (byte)1, T.UserKey, 91, T.MessageKey, "lost"));
            Receive(7, Obj(T.MessageTypeKey, (byte)2, T.GenericSenderDataKey, sender, T.MessageKey, "behave"));
            Receive(7, Obj(T.MessageTypeKey, (byte)5, T.UserKey, 7, T.MessageKey, "self"));
            Receive(28, Obj(T.FindUsersListKey, Wire.List(Wire.User(7, "me"), Wire.User(8, "ann"))));
            Receive(27, Obj(T.FindRoomsListKey, Wire.List(Wire.Room(1, "Hall"), Wire.Room(77, "Far"))));
            CollectionAssert.AreEqual(new[] { MpEvent.LOGIN, MpEvent.ROOM_JOIN, MpEvent.PUBLIC_MESSAGE, MpEvent.PRIVATE_MESSAGE,
                MpEvent.MODERATOR_MESSAGE, MpBuddyEvent.BUDDY_MESSAGE, MpEvent.USER_FIND_RESULT, MpEvent.ROOM_FIND_RESULT }, Types());
            Assert.AreEqual("ann", ((User)Params(2)[C.ParamSender]).Name);
            Assert.AreEqual(90, ((User)Params(3)[C.ParamSender]).Id);
            Assert.AreEqual(true, Params(5)[C.ParamIsItMe]);
            var users = (List<User>)Params(6)[C.ParamUsers];
            Assert.AreSame(me, users[0]);
            Assert.AreNotSame(facade.UserManager.GetUserById(8), users[1]);
            var rooms = (List<Room>)Params(7)[C.ParamRooms];
            Assert.IsTrue(rooms[0].IsJoined);
            Assert.IsFalse(rooms[1].IsJoined);
            Assert.AreEqual(2, facade.RoomManager.GetRoomCount());
        }

        [Test]
        public void RoomChangesGroupsSwitchesInvitationsAndPings()
        {
            Login();
            Join(1, "Hall", Wire.User(8, "ann"));
            Receive(8, Obj(T.RoomKey, 1, T.NameKey, "Great Hall"));
            Receive(8, Obj(T.RoomKey, 1, T.NameKey, "Great Hall"));
            Receive(19, Obj(T.RoomKey, 1, T.UserKey, 50, T.SpectatorCapacityKey, 10));
            Receive(9, Obj(T.RoomKey, 1, T.RoomPasswordFlagKey, false));
            Room hall = facade.RoomManager.GetRoomById(1);
            Assert.AreSame(hall, facade.RoomManager.GetRoomByName("Great Hall"));
            Assert.IsNull(facade.RoomManager.GetRoomByName("Hall"));
            Assert.AreEqual(60, hall.Capacity);
            Assert.IsFalse(hall.Flag5);
            Assert.AreEqual("Hall", Params(2)[C.ParamOldName]);

            Receive(17, Obj(T.RoomKey, 1, T.UserKey, 8, T.ParamObjectKey, (short)3));
            Assert.AreEqual(3, facade.UserManager.GetUserById(8).GetPlayerId(hall));
            Receive(18, Obj(T.RoomKey, 1, T.UserKey, 8));
            Assert.AreEqual(-1, facade.UserManager.GetUserById(8).GetPlayerId(hall));

            Receive(15, Obj(T.GroupKey, "quests", T.ListKey, Wire.List(Wire.Room(60, "Q1", "quests"))));
            Assert.AreEqual(60, ((List<Room>)Params(events.Count - 1)[C.ParamNewRooms]).Single().Id);
            Receive(16, Obj(T.GroupKey, "quests"));
            Assert.IsNull(facade.RoomManager.GetRoomById(60));

            Receive(300, Obj(T.UserKey, 8, T.MessageTypeKey, (short)20, T.IdKey, 11, T.ParamObjectKey, new MpDataObject()));
            var invitation = (MpInvitation)Params(events.Count - 1)[C.ParamInvitation];
            Assert.AreEqual(11, invitation.Id);
            Assert.AreEqual(20, invitation.SecondsForAnswer);
            Assert.AreEqual("ann", invitation.Inviter.Name);
            Assert.AreSame(facade.MySelf, invitation.Invitee);
            Receive(301, Obj(T.InvitationUserKey, Wire.User(95, "zed"), T.RoomKey, (byte)1));
            Assert.AreEqual((byte)1, Params(events.Count - 1)[C.ParamReply]);

            facade.SetLagMonitorEnabled(true);
            Receive(29, Obj());
            Assert.AreEqual(facade.LagMonitor.AverageValue, Params(events.Count - 1)[C.ParamLagValue]);
            Receive(2, Obj(T.ZoneKey, "lobby"));
            Assert.IsNull(facade.MySelf);
            Assert.AreEqual("lobby", Params(events.Count - 1)[C.ParamZoneName]);
            facade.ReconnectionSeconds = 5;
            Receive(1006, Obj());
            Assert.AreEqual(0, facade.ReconnectionSeconds);
            Receive(1005, Obj(C.DisconnectionReasonKey, (byte)1));
            Assert.AreEqual(MpDisconnectionReason.KICK, Params(events.Count - 1)[MpClient.ReasonKey]);
            // Stopping the reconnection ends in the connection client's final disconnect event.
            CollectionAssert.AreEqual(new[] { MpEvent.PING_PONG, MpEvent.LOGOUT, MpEvent.CONNECTION_LOST, MpEvent.CONNECTION_LOST },
                Types().Skip(Types().Length - 4));
        }

        [Test]
        public void AMessageIsAppliedWholeUnderTheModelLock()
        {
            Login();
            var ann = Wire.User(8, "ann");
            Join(1, "Hall", ann);
            Join(2, "Garden", ann);
            Exception failure = null;
            var applier = new Thread(() =>
            {
                try { Receive(1002, Obj(C.UserIdKey, 8)); }
                catch (Exception e) { failure = e; }
            });
            lock (facade.ModelLock)
            {
                applier.Start();
                while (applier.ThreadState != ThreadState.WaitSleepJoin)
                    Thread.Yield();
                // The handler waits for the lock: nothing is applied yet.
                Assert.IsTrue(facade.UserManager.ContainsUserId(8));
                Assert.IsTrue(facade.RoomManager.GetRoomById(2).ContainsUser(facade.UserManager.GetUserById(8)));
            }
            applier.Join();
            Assert.IsNull(failure);
            Assert.IsFalse(facade.RoomManager.GetRoomById(2).ContainsUser(facade.UserManager.GetUserById(8)));
        }
    }
}
