// Welds two bodies together.
namespace NorvaEngine
{
    public class FixedJoint : Joint
    {
    }
}
