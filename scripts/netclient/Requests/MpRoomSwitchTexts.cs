// Texts shared by the leave-room and player/spectator switch requests.
namespace Mpx.Requests
{
    static class MpRoomSwitchTexts
    {
        public const string ValidationMessage = "Room switch request error";
        public const string NoJoinedRoom = "You are not joined in any Room";
    }
}
