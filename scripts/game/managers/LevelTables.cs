// The shared experience tables in their least form: the cumulative experience at
// the start of each level, and the steps of the second experience scale.
public static class LevelTables
{
    public static int[] LevelExp = { 0, 100, 220, 360, 520, 700, 900, 1120, 1360, 1620 };
    public static int[] SecondaryExp = { 50, 150, 300, 500, 800 };

    // Past the table's end a level keeps the width of the last step.
    public static int LevelExpWidth(int level)
    {
        int last = LevelExp.Length - 1;
        if (level >= LevelExp.Length)
            return LevelExp[last] - LevelExp[last - 1];
        return LevelExp[level] - LevelExp[level - 1];
    }

    public static int SecondaryLevelOf(int value)
    {
        for (int i = 0; i < SecondaryExp.Length; i++)
            if (SecondaryExp[i] >= value)
                return i;
        return SecondaryExp.Length;
    }
}
