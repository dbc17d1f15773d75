// Lets the server choose a game room from groups or from a list of rooms.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Match;

namespace Mpx.Requests
{
    public class MpQuickJoinGameRequest : MpRequestBase
    {
        public const int MAX_ROOMS = 32;
        public const string RoomListKey = MpProtocolTable.ListKey;
        public const string GroupListKey = MpProtocolTable.QuickJoinGroupListKey;
        public const string RoomToLeaveKey = MpProtocolTable.QuickJoinLeaveKey;
        public const string MatchExpressionKey = MpProtocolTable.ExpressionKey;

        readonly List<Room> roomList;
        readonly List<string> groupList;
        readonly MpMatchExpression matchExpression;
        readonly Room roomToLeave;
        readonly bool searchInGroups;
        readonly bool searchInRooms;

        public MpQuickJoinGameRequest(MpMatchExpression matchExpression, List<string> groupList, Room roomToLeave)
            : base(MpRequestType.QuickJoinGame)
        {
            this.matchExpression = matchExpression;
            this.groupList = groupList;
            this.roomToLeave = roomToLeave;
            searchInGroups = true;
        }

        public MpQuickJoinGameRequest(MpMatchExpression matchExpression, List<string> groupList) : this(matchExpression, groupList, null) { }

        public MpQuickJoinGameRequest(MpMatchExpression matchExpression, List<Room> roomList, Room roomToLeave)
            : base(MpRequestType.QuickJoinGame)
        {
            this.matchExpression = matchExpression;
            this.roomList = roomList;
            this.roomToLeave = roomToLeave;
            searchInRooms = true;
        }

        public MpQuickJoinGameRequest(MpMatchExpression matchExpression, List<Room> roomList) : this(matchExpression, roomList, null) { }

        static void CheckList(int? count, List<string> errors)
        {
            if (count == null || count == 0)
                errors.Add("Missing whereToSearch parameter");
            else if (count > MAX_ROOMS)
                errors.Add("Too many Rooms specified in the whereToSearch parameter. Client limit is: " + MAX_ROOMS);
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (searchInRooms)
                CheckList(roomList == null ? (int?)null : roomList.Count, errors);
            if (searchInGroups)
                CheckList(groupList == null ? (int?)null : groupList.Count, errors);
            Check("QuickJoinGame request error", errors);
        }

        public override void Execute(MpClient client)
        {
            if (searchInGroups)
                parameters.PutUtfStringArray(GroupListKey, groupList.ToArray());
            else if (searchInRooms)
                parameters.PutIntArray(RoomListKey, roomList.ConvertAll(room => room.Id).ToArray());
            if (roomToLeave != null)
                parameters.PutInt(RoomToLeaveKey, roomToLeave.Id);
            if (matchExpression != null)
                parameters.PutMpArray(MatchExpressionKey, matchExpression.ToMpArray());
        }
    }
}
