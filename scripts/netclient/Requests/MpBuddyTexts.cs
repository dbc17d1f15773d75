// Texts shared by the buddy requests and the buddy message.
namespace Mpx.Requests
{
    static class MpBuddyTexts
    {
        public const string NotInited = "BuddyList is not inited. Please send an InitBuddyRequest first.";
        public const string InvalidName = "Invalid buddy name: ";
        public const string ValidationMessage = "Buddy request error";
    }
}
