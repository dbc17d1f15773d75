// The action ids of the requests, by name.
namespace Mpx.Requests
{
    public enum MpRequestType
    {
        Handshake = 0,
        Login = 1,
        Logout = 2,
        JoinRoom = 4,
        CreateRoom = 6,
        GenericMessage = 7,
        ChangeRoomName = 8,
        ChangeRoomPassword = 9,
        SetRoomVariables = 11,
        SetUserVariables = 12,
        CallExtension = 13,
        LeaveRoom = 14,
        SubscribeRoomGroup = 15,
        UnsubscribeRoomGroup = 16,
        SpectatorToPlayer = 17,
        PlayerToSpectator = 18,
        ChangeRoomCapacity = 19,
        KickUser = 24,
        BanUser = 25,
        ManualDisconnection = 26,
        FindRooms = 27,
        FindUsers = 28,
        PingPong = 29,
        SetUserPosition = 30,
        InitBuddyList = 200,
        AddBuddy = 201,
        BlockBuddy = 202,
        RemoveBuddy = 203,
        SetBuddyVariables = 204,
        GoOnline = 205,
        InviteUser = 300,
        InvitationReply = 301,
        CreateGame = 302,
        QuickJoinGame = 303
    }
}
