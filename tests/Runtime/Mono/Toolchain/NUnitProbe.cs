// The managed test tool chain: nunit-console runs assemblies built with mcs
// on the 64-bit little-endian host the engine assumes.
using System;
using NUnit.Framework;

[TestFixture]
public class NUnitProbe
{
    [Test]
    public void HostIs64BitLittleEndian()
    {
        Assert.AreEqual(8, IntPtr.Size);
        Assert.IsTrue(BitConverter.IsLittleEndian);
    }

    [Test]
    public void FloatStaysSinglePrecision()
    {
        float a = 16777216f;
        float b = a + 1f;
        Assert.AreEqual(a, b);
    }
}
