// Entity constants: the group of rooms created without one.
namespace Mpx.Entities
{
    public static class MpEntityConstants
    {
        public const string DefaultGroupId = "default";
        public const string DefaultZoneName = "default";
    }
}
