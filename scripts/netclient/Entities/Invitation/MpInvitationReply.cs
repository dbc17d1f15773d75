// The answers to an invitation, one byte on the wire.
namespace Mpx.Entities.Invitation
{
    public enum MpInvitationReply
    {
        ACCEPT = 0,
        REFUSE = 1,
        EXPIRED = 255
    }
}
