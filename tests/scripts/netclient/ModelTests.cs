// The client model's own rules: variables, user and room tables, buddies,
// MMO items, match expressions and invitations.
using System;
using System.Collections.Generic;
using System.Linq;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Invitation;
using Mpx.Entities.Managers;
using Mpx.Entities.Match;
using Mpx.Entities.Variables;
using Mpx.Exceptions;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class ModelTests
    {
        [Test]
        public void VariableTypesAreInferredFromTheExactValueType()
        {
            var cases = new object[][]
            {
                new object[] { null, MpVariableType.Null }, new object[] { true, MpVariableType.Bool },
                new object[] { 5, MpVariableType.Int }, new object[] { 5.0, MpVariableType.Double },
                new object[] { "t", MpVariableType.String }, new object[] { new MpDataObject(), MpVariableType.Object },
                new object[] { new MpDataArray(), MpVariableType.Array },
            };
            foreach (object[] c in cases)
                Assert.AreEqual((int)(MpVariableType)c[1], new MpUserVariable("v", c[0]).Type, "" + c[0]);
            Assert.IsTrue(new MpUserVariable("v", null).IsNull());
            foreach (object bad in new object[] { 5L, 1f, (byte)1, new object() })
                Assert.Throws<MpError>(() => new MpUserVariable("v", bad));
            Assert.Throws<InvalidCastException>(() => new MpUserVariable("v", 5).GetDoubleValue());
            Assert.Throws<InvalidCastException>(() => new MpUserVariable("v", 5.0).GetIntValue());
            Assert.Throws<InvalidCastException>(() => new MpUserVariable("v", null).GetBoolValue());
            Assert.IsNull(new MpUserVariable("v", 5).GetStringValue());
        }

        // Rooms, users and items share one variable set (the room form carries two
        // more flags the others skip): a null-typed update
        // deletes, a missing name reads as null, and a server list applies in order.
        [Test]
        public void VariableSetsOfRoomsUsersAndItems()
        {
            var list = new MpDataArray();
            list.AddMpArray(new MpRoomVariable("b", 2).ToMpArray());
            list.AddMpArray(new MpRoomVariable("a", 1).ToMpArray());
            list.AddMpArray(new MpRoomVariable("b", null).ToMpArray());
            var user = new User(1, "u");
            var item = new MpMmoItem(2);
            var room = new Room(3, "r");
            room.SetVariable(new MpRoomVariable("b", 9));
            CollectionAssert.AreEqual(new[] { "b", "a", "b" }, MpVariableSet<MpUserVariable>.Apply(list, MpUserVariable.FromMpArray, user.SetVariable));
            MpVariableSet<MpMmoItemVariable>.Apply(list, MpMmoItemVariable.FromMpArray, item.SetVariable);
            MpVariableSet<MpRoomVariable>.Apply(list, MpRoomVariable.FromMpArray, room.SetVariable);
            Assert.AreEqual(new[] { "a" }, user.GetVariables().Select(v => v.Name).ToArray());
            Assert.AreEqual(new[] { "a" }, room.GetVariables().Select(v => v.Name).ToArray());
            Assert.IsTrue(item.ContainsVariable("a") && !item.ContainsVariable("b"));
            Assert.IsNull(user.GetVariable("b"));
            Assert.IsNull(room.GetVariable("b"));
            Assert.Throws<KeyNotFoundException>(() => item.GetVariable("b"));
            user.SetVariable(null);
            Assert.AreEqual(1, user.GetVariables().Count);
        }

        [Test]
        public void VariableWireForms()
        {
            var odd = new MpDataArray();
            odd.AddUtfString("x");
            odd.AddByte(9);
            odd.AddInt(1);
            MpUserVariable unknown = MpUserVariable.FromMpArray(odd);
            Assert.AreEqual(9, unknown.Type);
            Assert.AreEqual(2, unknown.ToMpArray().Size());
            Assert.AreEqual(3, new MpUserVariable("a", 1).ToMpArray().Size());

            var roomVar = new MpRoomVariable("r", "v") { FirstFlag = true, SecondFlag = false };
            MpRoomVariable back = MpRoomVariable.FromMpArray(MpDataArray.NewFromBinaryData(roomVar.ToMpArray().ToBinary()));
            Assert.That(back.FirstFlag && !back.SecondFlag && back.GetStringValue() == "v" && back.Name == "r");

            Assert.IsTrue(new MpBuddyVariable(MpBuddyVariable.OfflinePrefix + "age", 3).IsOffline);
            Assert.IsFalse(new MpBuddyVariable("", 3).IsOffline);
            Assert.AreEqual(1, MpBuddyVariable.OfflinePrefix.Length);
        }

        [Test]
        public void GlobalManagerCountsRoomsPerUser()
        {
            var manager = new MpGlobalUserManager(new StubFacade());
            var user = new User(1, "ann");
            for (int i = 0; i < 3; ++i)
                manager.AddUser(user);
            manager.RemoveUser(user);
            Assert.AreSame(user, manager.RemoveUserById(1));
            Assert.IsTrue(manager.ContainsUser(user));
            manager.RemoveUser(user);
            Assert.IsFalse(manager.ContainsUserId(1) || manager.ContainsUserName("ann"));
            manager.RemoveUser(user);
            Assert.AreEqual(0, manager.UserCount);
            Assert.IsEmpty(manager.GetUserList());
        }

        [Test]
        public void UsersFromArraysVariablesAndPlayerIds()
        {
            var room = new Room(4, "r");
            User noRoom = User.FromMpArray(Wire.User(2, "bo", 5, Wire.Var("x", MpVariableType.Int, 1)));
            Assert.AreEqual(0, noRoom.GetPlayerId(room));
            Assert.IsTrue(noRoom.ContainsVariable("x"));
            Assert.Throws<KeyNotFoundException>(() => noRoom.IsPlayerInRoom(room));
            User inRoom = User.FromMpArray(Wire.User(2, "bo", -2), room);
            Assert.IsTrue(inRoom.IsSpectatorInRoom(room));

            noRoom.SetVariable(null);
            Assert.IsTrue(noRoom.ContainsVariable("x"));
            noRoom.SetVariable(new MpUserVariable("x", null));
            Assert.IsFalse(noRoom.ContainsVariable("x"));

            var manager = new MpUserManager(room);
            noRoom.UserManager = manager;
            Assert.Throws<MpError>(() => noRoom.UserManager = new MpUserManager(room));
            Assert.AreSame(manager, noRoom.UserManager);
        }

        [Test]
        public void RoomCountsAndMerge()
        {
            var room = new Room(1, "r");
            room.UserCount = 9;
            room.SpectatorCount = 4;
            room.AddUser(new User(1, "a"));
            Assert.AreEqual(9, room.UserCount);
            Assert.AreEqual(0, room.SpectatorCount);
            room.IsJoined = true;
            Assert.AreEqual(1, room.UserCount);

            var manager = new MpRoomManager(new StubFacade());
            var known = new Room(5, "known", "g") { Flag5 = true };
            manager.AddRoom(known);
            var fresh = new Room(5, "other", "g");
            fresh.SetVariable(new MpRoomVariable("v", 1));
            fresh.AddUser(new User(3, "c"));
            Assert.AreSame(known, manager.ReplaceRoom(fresh));
            Assert.That(known.Name == "known" && known.Flag5 && known.ContainsVariable("v") && known.GetUserById(3) != null);
            Assert.IsTrue(manager.ContainsRoom("known"));
            Assert.IsFalse(manager.ContainsRoom("5"));
            Assert.IsTrue(manager.ContainsRoom(5));
            Assert.Throws<InvalidCastException>(() => manager.ContainsRoom(5L));
            Assert.Throws<MpError>(() => { known.RoomManager = manager; known.RoomManager = manager; });
        }

        [Test]
        public void RemoveGroupKeepsJoinedRoomsUnmanaged()
        {
            var manager = new MpRoomManager(new StubFacade());
            var joined = new Room(1, "a", "g") { IsJoined = true };
            manager.AddRoom(joined);
            manager.AddRoom(new Room(2, "b", "g"));
            manager.RemoveGroup("g");
            CollectionAssert.AreEqual(new[] { joined }, manager.GetRoomList());
            Assert.IsFalse(joined.IsManaged);
            Assert.IsFalse(manager.ContainsGroup("g"));
            manager.AddRoom(new Room(3, "c", "h"), false);
            Assert.IsFalse(manager.GetRoomById(3).IsManaged);
            Assert.IsFalse(manager.ContainsGroup("h"));
        }

        [Test]
        public void MmoItemsAndRooms()
        {
            var room = new MpMmoRoom(1, "w");
            var item = MpMmoItem.FromMpArray(Wire.Item(7));
            room.AddMmoItem(item);
            Assert.Throws<ArgumentException>(() => room.AddMmoItem(new MpMmoItem(7)));
            Assert.AreSame(item, room.GetMmoItem(7));
            Assert.Throws<KeyNotFoundException>(() => room.GetMmoItem(8));
            Assert.Throws<KeyNotFoundException>(() => item.GetVariable("none"));
            Assert.AreEqual(10, item.GetVariable("hp").GetIntValue());
        }

        [Test]
        public void BuddyOnlineStateAndVolatileVariables()
        {
            Assert.IsFalse(MpBuddy.FromMpArray(Wire.Buddy(1, "a", false)).ExtraFlag);
            var five = Wire.Buddy(1, "a", false);
            five.AddBool(true);
            Assert.IsTrue(MpBuddy.FromMpArray(five).ExtraFlag);
            Assert.IsTrue(new MpBuddy(0, "z").IsOnline);
            Assert.IsFalse(new MpBuddy(-1, "z").IsOnline);

            var buddy = new MpBuddy(2, "b");
            buddy.SetVariable(new MpBuddyVariable(MpBuddyVariable.OfflinePrefix + "keep", 1));
            buddy.SetVariable(new MpBuddyVariable("drop", 1));
            buddy.ClearVolatileVariables();
            CollectionAssert.AreEqual(new[] { MpBuddyVariable.OfflinePrefix + "keep" }, buddy.GetVariables().Select(v => v.Name));
            buddy.SetVariable(new MpBuddyVariable("", 1));
            Assert.Throws<IndexOutOfRangeException>(() => buddy.GetOnlineVariables());

            var manager = new MpBuddyManager(new StubFacade());
            manager.AddBuddy(new MpBuddy(-1, "neg"));
            Assert.IsNull(manager.GetBuddyById(-1));
            manager.SetMyOnlineState(false);
            Assert.IsFalse(manager.GetMyOnlineState());
            manager.IsInited = true;
            Assert.IsFalse(manager.GetMyOnlineState());
            manager.SetMyOnlineState(true);
            Assert.IsTrue(manager.GetMyOnlineState());
            manager.SetMyNickname("nick");
            Assert.AreEqual("nick", manager.GetMyNickname());
        }

        [Test]
        public void MatchExpressionChainsWireFormAndText()
        {
            var first = new MpMatchExpression(MpUserProperties.NAME, MpStringMatch.Operator4, "an");
            MpMatchExpression third = first.And("rank", MpNumberMatch.Operator3, 5).Or(MpRoomProperties.IS_GAME, MpBoolMatch.Equal, "true");
            Assert.AreEqual(MpRoomProperties.NAME, MpUserProperties.NAME);
            Assert.AreEqual(MpRoomProperties.IS_PRIVATE, MpUserProperties.IS_PRIVATE);
            IMpDataArray wire = third.ToMpArray();
            Assert.AreEqual(first.ToMpArray().GetDump(), wire.GetDump());
            Assert.AreEqual(3, wire.Size());
            Assert.IsTrue(wire.GetMpArray(0).IsNull(0));
            Assert.AreEqual("AND", wire.GetMpArray(1).GetUtfString(0));
            Assert.AreEqual("OR", wire.GetMpArray(2).GetUtfString(0));
            Assert.AreEqual(5.0, wire.GetMpArray(1).GetDouble(4));
            Assert.AreEqual(1, wire.GetMpArray(1).GetByte(2));
            Assert.AreEqual(true, wire.GetMpArray(2).GetBool(4));
            Assert.AreSame(first, third.Rewind());
            Assert.AreEqual("(${N} startsWith \"an\") AND (rank > 5) OR (${ISG} == \"true\")", third.ToString());

            var bad = new MpMatchExpression("flag", MpBoolMatch.Equal, "maybe");
            Assert.Throws<FormatException>(() => bad.ToMpArray());

            var root = new MpMatchExpression("a", MpNumberMatch.Equal, 1);
            root.And("b", MpNumberMatch.Equal, 2);
            MpMatchExpression second = root.And("c", MpNumberMatch.Equal, 3);
            Assert.AreSame(second, root.Next);
            Assert.AreEqual(2, root.ToMpArray().Size());

            Assert.Throws<ArgumentException>(() => new MpRoomProperties());
            Assert.Throws<ArgumentException>(() => new MpUserProperties());
            Assert.AreEqual(MpBoolMatch.NotEqual.Symbol, MpStringMatch.NotEqual.Symbol);
            CollectionAssert.AllItemsAreUnique(new[] { MpNumberMatch.Equal, MpNumberMatch.NotEqual, MpNumberMatch.Operator3,
                MpNumberMatch.Operator4, MpNumberMatch.Operator5, MpNumberMatch.Operator6 }.Select(m => m.Symbol));
        }

        [Test]
        public void InvitationDefaults()
        {
            var invitation = new MpInvitation(new User(1, "a"), new User(2, "b"));
            Assert.AreEqual(15, invitation.SecondsForAnswer);
            Assert.IsNull(invitation.Params);
        }
    }
}
