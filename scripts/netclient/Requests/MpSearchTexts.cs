// The text shared by the find-rooms and find-users requests.
namespace Mpx.Requests
{
    static class MpSearchTexts
    {
        public const string MissingExpression = "Missing Match Expression";
    }
}
