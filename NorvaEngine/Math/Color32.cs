// The packed colour: four bytes r, g, b, a; laid out as the native ColorRGBA32.
namespace NorvaEngine
{
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public static Color32 Lerp(Color32 a, Color32 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color32(
                Truncate(a.r + (b.r - a.r) * t),
                Truncate(a.g + (b.g - a.g) * t),
                Truncate(a.b + (b.b - a.b) * t),
                Truncate(a.a + (b.a - a.a) * t));
        }

        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        static byte ToByte(float channel) { return Truncate(Mathf.Clamp01(channel) * 255f); }

        // Towards zero; NaN gives 0.
        static byte Truncate(float value) { return value > 0f ? (byte)value : (byte)0; }

        public static implicit operator Color(Color32 c) { return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f); }

        public override string ToString() { return StringFormatter.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a); }

        public string ToString(string format)
        {
            return StringFormatter.Format("RGBA({0}, {1}, {2}, {3})", r.ToString(format), g.ToString(format), b.ToString(format), a.ToString(format));
        }
    }
}
