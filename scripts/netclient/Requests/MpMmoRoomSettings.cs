// The description of an MMO room to create: area of interest, map limits and timings.
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpMmoRoomSettings : MpRoomSettings
    {
        public MpMmoRoomSettings(string name) : base(name)
        {
            UserMaxLimboSeconds = 50;
            ProximityListUpdateMillis = 250;
            SendAoiEntryPoint = true;
        }

        public MpVec3D DefaultAoi { get; set; }
        public MpMapLimits MapLimits { get; set; }
        public int UserMaxLimboSeconds { get; set; }
        public int ProximityListUpdateMillis { get; set; }
        public bool SendAoiEntryPoint { get; set; }
    }
}
