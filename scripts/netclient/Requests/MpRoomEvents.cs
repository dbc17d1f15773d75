// Four flags choosing the room events the server sends, as a bool array in this order.
namespace Mpx.Requests
{
    public class MpRoomEvents
    {
        public MpRoomEvents()
        {
            AllowUserEnter = false;
            AllowUserExit = false;
            AllowUserCountChange = false;
            AllowUserVariablesUpdate = false;
        }

        public bool AllowUserEnter { get; set; }
        public bool AllowUserExit { get; set; }
        public bool AllowUserCountChange { get; set; }
        public bool AllowUserVariablesUpdate { get; set; }

        internal bool[] ToBoolArray()
        {
            return new[] { AllowUserEnter, AllowUserExit, AllowUserCountChange, AllowUserVariablesUpdate };
        }
    }
}
