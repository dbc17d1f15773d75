// The device generation decided from the hardware model identifier.
namespace NorvaEngine
{
    public enum iPhoneGeneration
    {
        Unknown = 0,
        iPhone = 1,
        iPhone3G = 2,
        iPhone3GS = 3,
        iPodTouch1 = 4,
        iPodTouch2 = 5,
        iPodTouch3 = 6,
        iPad1 = 7,
        iPhone4 = 8,
        iPodTouch4 = 9,
        iPad2 = 10,
        iPhone4S = 11,
        iPad3 = 12,
        iPhone5 = 13,
        iPodTouch5 = 14,
        iPadMini1 = 15,
        iPad4 = 16,
        iPhone5C = 17,
        iPhone5S = 18,
        iPadAir1 = 19,
        iPadMini2 = 20,
        iPhone6 = 21,
        iPhone6Plus = 22,
        iPadMini3 = 23,
        iPadAir2 = 24,
        iPhoneUnknown = 10001,
        iPadUnknown = 10002,
        iPodTouchUnknown = 10003,
    }
}
