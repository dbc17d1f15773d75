// The whole client against the loopback game server: connect (TCP, or the
// tunnel when TCP is refused), log in, create and join a room, set variables,
// send a public message, fill the buddy list, call the extension, log out and
// disconnect.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;
using Mpx.Requests;
using Mpx.Transport;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class GameLoopbackTests
    {
        static readonly string[] Watched =
        {
            MpEvent.CONNECTION, MpEvent.CONNECTION_ATTEMPT_HTTP, MpEvent.CONNECTION_LOST, MpEvent.LOGIN, MpEvent.LOGIN_ERROR,
            MpEvent.ROOM_ADD, MpEvent.ROOM_JOIN, MpEvent.ROOM_JOIN_ERROR, MpEvent.ROOM_VARIABLES_UPDATE,
            MpEvent.USER_VARIABLES_UPDATE, MpEvent.PUBLIC_MESSAGE, MpEvent.EXTENSION_RESPONSE, MpEvent.LOGOUT,
            MpBuddyEvent.BUDDY_LIST_INIT, MpBuddyEvent.BUDDY_ADD, MpBuddyEvent.BUDDY_ERROR,
        };

        static void Session(MpClient client, EventLog log, LoopbackServer server, bool disconnectLater)
        {
            client.Send(new MpLoginRequest("refused", "pw", "lobby"));
            BaseEvent refused = log.WaitFor(MpEvent.LOGIN_ERROR);
            StringAssert.Contains("refused", (string)EventLog.Param(refused, MpClient.ErrorMessageKey));

            client.Send(new MpLoginRequest("ann", "pw", "lobby"));
            log.WaitFor(MpEvent.LOGIN);
            string sent = server.Expect("game login ann").Split(' ')[3];
            Assert.AreEqual(MpPasswordHash.DigestText("session-42pw"), sent);
            Assert.AreEqual("lobby", client.CurrentZone);
            Assert.AreEqual("ann", client.MySelf.Name);

            var settings = new MpRoomSettings("arena") { GroupId = "games", IsGame = false, MaxUsers = 20 };
            client.Send(new MpCreateRoomRequest(settings, true, null));
            log.WaitFor(MpEvent.ROOM_ADD);
            log.WaitFor(MpEvent.ROOM_JOIN);
            Room room = client.LastJoinedRoom;
            Assert.AreEqual("arena", room.Name);
            Assert.IsTrue(room.IsJoined);
            Assert.IsTrue(room.ContainsUser(client.MySelf));

            // A join refused by its own checks does not block the next one.
            client.Send(new MpJoinRoomRequest(null));
            Assert.IsFalse(client.IsJoining);
            client.Send(new MpJoinRoomRequest("nowhere"));
            log.WaitFor(MpEvent.ROOM_JOIN_ERROR);

            client.Send(new MpSetRoomVariablesRequest(new List<MpRoomVariable> { new MpRoomVariable("topic", "fight") }));
            log.WaitFor(MpEvent.ROOM_VARIABLES_UPDATE);
            Assert.AreEqual("fight", room.GetVariable("topic").GetStringValue());
            client.Send(new MpSetUserVariablesRequest(new List<MpUserVariable> { new MpUserVariable("score", 12) }));
            log.WaitFor(MpEvent.USER_VARIABLES_UPDATE);
            Assert.AreEqual(12, client.MySelf.GetVariable("score").GetIntValue());

            client.Send(new MpPublicMessageRequest("hello"));
            BaseEvent message = log.WaitFor(MpEvent.PUBLIC_MESSAGE);
            Assert.AreEqual("hello", EventLog.Param(message, Mpx.Controllers.MpSystemController.ParamMessage));
            Assert.AreSame(client.MySelf, EventLog.Param(message, Mpx.Controllers.MpSystemController.ParamSender));

            client.Send(new MpInitBuddyListRequest());
            log.WaitFor(MpBuddyEvent.BUDDY_LIST_INIT);
            Assert.IsTrue(client.BuddyManager.GetMyOnlineState());
            Assert.IsTrue(client.BuddyManager.ContainsBuddy("cy"));
            client.Send(new MpAddBuddyRequest("ann"));
            BaseEvent refusedBuddy = log.WaitFor(MpBuddyEvent.BUDDY_ERROR);
            Assert.AreEqual((short)37, EventLog.Param(refusedBuddy, MpClient.ErrorCodeKey));
            client.Send(new MpAddBuddyRequest("dee"));
            log.WaitFor(MpBuddyEvent.BUDDY_ADD);
            Assert.AreEqual(41, client.BuddyManager.GetBuddyByName("dee").Id);

            var parameters = new MpDataObject();
            parameters.PutInt("level", 3);
            client.Send(new MpExtensionRequest("getScores", parameters));
            BaseEvent answer = log.WaitFor(MpEvent.EXTENSION_RESPONSE);
            var data = (IMpDataObject)EventLog.Param(answer, Mpx.Controllers.MpExtensionController.ParamsParam);
            Assert.AreEqual("getScores", EventLog.Param(answer, Mpx.Controllers.MpExtensionController.CmdParam));
            Assert.AreEqual(3, data.GetInt("level"));
            Assert.IsTrue(data.GetBool("ok"));

            client.Send(new MpLogoutRequest());
            log.WaitFor(MpEvent.LOGOUT);
            Assert.IsNull(client.MySelf);

            if (disconnectLater)
            {
                // The timer closes the connection itself; no session event follows.
                client.DisconnectLater();
                server.Expect("tcp-close");
                var watch = System.Diagnostics.Stopwatch.StartNew();
                while (client.IsConnected && watch.ElapsedMilliseconds < 15000)
                    System.Threading.Thread.Sleep(5);
            }
            else
            {
                client.Disconnect();
                log.WaitFor(MpEvent.CONNECTION_LOST);
            }
            Assert.IsFalse(client.IsConnected);
            client.Destroy();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void OverTcp()
        {
            using (var server = new LoopbackServer())
            {
                server.Command("game on");
                var client = new MpClient();
                client.Logger.EnableConsoleTrace = false;
                var log = new EventLog(client, Watched);
                client.Connect("127.0.0.1", server.TcpPort);
                BaseEvent connected = log.WaitFor(MpEvent.CONNECTION);
                Assert.AreEqual(true, EventLog.Param(connected, MpClient.SuccessKey));
                server.Expect("game handshake new");
                Assert.AreEqual("session-42", client.SessionToken);
                Assert.AreEqual(MpConnectionMode.SOCKET, client.ConnectionMode);
                Session(client, log, server, true);
            }
        }

        [Test]
        public void OverTheTunnelWhenTcpIsRefused()
        {
            using (var server = new LoopbackServer())
            {
                server.Command("game on");
                server.Command("refuse");
                var client = new MpClient();
                client.Logger.EnableConsoleTrace = false;
                var log = new EventLog(client, Watched);
                client.Connect(new MpConfigData
                {
                    Host = "127.0.0.1", Port = server.TcpPort, HttpPort = server.HttpPort, Zone = "lobby", HttpPollRate = 50
                });
                BaseEvent connected = log.WaitFor(MpEvent.CONNECTION);
                Assert.AreEqual(true, EventLog.Param(connected, MpClient.SuccessKey));
                CollectionAssert.AreEqual(new[] { MpEvent.CONNECTION_ATTEMPT_HTTP, MpEvent.CONNECTION }, log.Types);
                Assert.AreEqual(MpConnectionMode.HTTP, client.ConnectionMode);
                Session(client, log, server, false);
            }
        }
    }
}
