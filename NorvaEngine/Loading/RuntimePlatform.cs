// The platform the player runs on, as scripts see it.
// This player reports 8.
namespace NorvaEngine
{
    public enum RuntimePlatform
    {
        IPhonePlayer = 8,
    }
}
