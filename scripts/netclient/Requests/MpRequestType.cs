// The action ids of the requests, by name (the numbers are the protocol table's).
using T = Mpx.Core.MpProtocolTable;

namespace Mpx.Requests
{
    public enum MpRequestType
    {
        Handshake = T.HandshakeAction,
        Login = T.LoginAction,
        Logout = T.LogoutAction,
        JoinRoom = T.JoinRoomAction,
        CreateRoom = T.CreateRoomAction,
        GenericMessage = T.GenericMessageAction,
        ChangeRoomName = T.ChangeRoomNameAction,
        ChangeRoomPassword = T.ChangeRoomPasswordAction,
        SetRoomVariables = T.SetRoomVariablesAction,
        SetUserVariables = T.SetUserVariablesAction,
        CallExtension = T.CallExtensionAction,
        LeaveRoom = T.LeaveRoomAction,
        SubscribeRoomGroup = T.SubscribeRoomGroupAction,
        UnsubscribeRoomGroup = T.UnsubscribeRoomGroupAction,
        SpectatorToPlayer = T.SpectatorToPlayerAction,
        PlayerToSpectator = T.PlayerToSpectatorAction,
        ChangeRoomCapacity = T.ChangeRoomCapacityAction,
        KickUser = T.KickUserAction,
        BanUser = T.BanUserAction,
        ManualDisconnection = T.ManualDisconnectionAction,
        FindRooms = T.FindRoomsAction,
        FindUsers = T.FindUsersAction,
        PingPong = T.PingPongAction,
        SetUserPosition = T.SetUserPositionAction,
        InitBuddyList = T.InitBuddyListAction,
        AddBuddy = T.AddBuddyAction,
        BlockBuddy = T.BlockBuddyAction,
        RemoveBuddy = T.RemoveBuddyAction,
        SetBuddyVariables = T.SetBuddyVariablesAction,
        GoOnline = T.GoOnlineAction,
        InviteUser = T.InviteUserAction,
        InvitationReply = T.InvitationReplyAction,
        CreateGame = T.CreateGameAction,
        QuickJoinGame = T.QuickJoinGameAction
    }
}
