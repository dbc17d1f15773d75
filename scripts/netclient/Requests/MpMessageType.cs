// The types of a generic message.
namespace Mpx.Requests
{
    public enum MpMessageType
    {
        PublicMessage = 0,
        PrivateMessage = 1,
        ModeratorMessage = 2,
        AdminMessage = 3,
        ObjectMessage = 4,
        BuddyMessage = 5
    }
}
