// The text shared by the kick and ban requests.
namespace Mpx.Requests
{
    static class MpModerationTexts
    {
        public const string NotPrivileged = "You don't have enough permissions to execute this request.";
    }
}
