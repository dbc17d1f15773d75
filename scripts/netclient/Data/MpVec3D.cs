// The integer or float three-component vector of MMO-room positions.
using System;
using System.Globalization;

namespace Mpx.Entities.Data
{
    public class MpVec3D
    {
        const string ThreeElementsText = "MpVec3D: the array must hold exactly 3 elements";

        float fx, fy, fz;
        int ix, iy, iz;
        bool useFloat;

        public MpVec3D(int x, int y, int z) { ix = x; iy = y; iz = z; }
        public MpVec3D(int x, int y) : this(x, y, 0) { }
        public MpVec3D(float x, float y, float z) { fx = x; fy = y; fz = z; useFloat = true; }
        public MpVec3D(float x, float y) : this(x, y, 0f) { }

        public float FloatX { get { return fx; } }
        public float FloatY { get { return fy; } }
        public float FloatZ { get { return fz; } }
        public int IntX { get { return ix; } }
        public int IntY { get { return iy; } }
        public int IntZ { get { return iz; } }
        public bool IsFloat { get { return useFloat; } }

        public static MpVec3D FromArray(object array)
        {
            if (array is int[])
                return FromIntArray((int[])array);
            if (array is float[])
                return FromFloatArray((float[])array);
            throw new ArgumentException("MpVec3D: not an int or float array");
        }

        public static MpVec3D FromIntArray(int[] array)
        {
            if (array.Length != 3)
                throw new ArgumentException(ThreeElementsText);
            return new MpVec3D(array[0], array[1], array[2]);
        }

        public static MpVec3D FromFloatArray(float[] array)
        {
            if (array.Length != 3)
                throw new ArgumentException(ThreeElementsText);
            return new MpVec3D(array[0], array[1], array[2]);
        }

        public int[] ToIntArray() { return new[] { ix, iy, iz }; }
        public float[] ToFloatArray() { return new[] { fx, fy, fz }; }

        public override string ToString()
        {
            return useFloat
                ? string.Format(CultureInfo.InvariantCulture, "({0}, {1}, {2})", fx, fy, fz)
                : string.Format(CultureInfo.InvariantCulture, "({0}, {1}, {2})", ix, iy, iz);
        }
    }
}
