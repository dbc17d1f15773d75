// Four room permission flags, sent as a bool array in this order.
namespace Mpx.Requests
{
    public class MpRoomPermissions
    {
        public bool AllowNameChange { get; set; }
        public bool AllowPasswordStateChange { get; set; }
        public bool AllowPublicMessages { get; set; }
        public bool AllowResizing { get; set; }

        internal bool[] ToBoolArray()
        {
            return new[] { AllowNameChange, AllowPasswordStateChange, AllowPublicMessages, AllowResizing };
        }
    }
}
