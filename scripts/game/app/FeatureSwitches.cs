// A build switch of the game; nothing reads it yet.
public static class FeatureSwitches
{
    public static bool Enabled;

    static FeatureSwitches()
    {
        Enabled = true;
    }
}
