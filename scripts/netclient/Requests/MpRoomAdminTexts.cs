// Texts shared by the room administration and variable requests.
namespace Mpx.Requests
{
    static class MpRoomAdminTexts
    {
        public const string RoomMissing = "Provided room is null";
        public const string GroupMissing = "Invalid groupId. Must be a string with at least 1 character.";
        public const string NoVariables = "No variables were specified";
        public const string UserStateValidationMessage = "SetUserVariables/SetUserPosition request error";
    }
}
