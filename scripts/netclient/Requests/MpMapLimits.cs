// The lower and higher corners of an MMO room's map.
using System;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpMapLimits
    {
        readonly MpVec3D lowerLimit;
        readonly MpVec3D higherLimit;

        public MpMapLimits(MpVec3D lowerLimit, MpVec3D higherLimit)
        {
            if (lowerLimit == null || higherLimit == null)
                throw new ArgumentException("Map limits arguments must be both non null!");
            this.lowerLimit = lowerLimit;
            this.higherLimit = higherLimit;
        }

        public MpVec3D LowerLimit { get { return lowerLimit; } }
        public MpVec3D HigherLimit { get { return higherLimit; } }
    }
}
