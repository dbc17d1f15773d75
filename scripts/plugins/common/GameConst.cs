// Process-wide constants of the game: the screen size at start-up and its scale
// against the 1024 x 768 design resolution, separators, form input limits, and
// the player-level and rank threshold tables. The screen is read once, when the
// class is first used, so it must be used after the engine's screen is set up.
using NorvaEngine;

public static class GameConst
{
    public const float DesignWidth = 1024f;
    public const float DesignHeight = 768f;

    public static readonly float ScreenWidth;
    public static readonly float ScreenHeight;
    public static readonly float ScaleX;
    public static readonly float ScaleY;

    public static readonly char ListSeparator = '|';
    public static readonly char ItemSeparator = ',';

    public static readonly int InputLengthMinA = 6;
    public static readonly int InputLengthMaxA = 14;
    public static readonly int InputLengthMinB = 5;
    public static readonly int InputLengthMaxB = 20;

    // Entry L - 1 is the experience at which level L begins.
    public static readonly int[] LevelThresholds = {
        0, 100, 241, 426, 657, 937, 1268, 1653, 2094, 2594, 3155, 3780, 4471, 5231, 6062, 6967, 7948, 9008, 10149, 11374,
        12685, 14085, 15576, 17161, 18842, 20622, 22503, 24488, 26579, 28779, 31090, 33515, 36056, 38716, 41497, 44402,
        47433, 50593, 53884, 57309, 60870, 64570, 68411, 72396, 76527, 80807, 85238, 89823, 94564, 99464, 104525, 109750,
        115141, 120701, 126432, 132337, 138418, 144678, 151119, 157744, 164555, 171555, 178746, 186131, 193712, 201492,
        209473, 217658, 226049, 234649, 243460, 252485, 261726, 271186, 280867, 290772, 300903, 311263, 321854, 332679,
        343740, 355040, 366581, 378366, 390397, 402677, 415208, 427993, 441034, 454334, 467895, 481720, 495811, 510171,
        524802, 539707, 554888, 570348, 586089, 602114,
    };

    // One entry per rank step of the second player counter.
    public static readonly int[] RankThresholds = { 0, 10, 50, 150, 400, 1000, 2500, 6000, 15000 };

    static GameConst()
    {
        ScreenWidth = Screen.width;
        ScreenHeight = Screen.height;
        ScaleX = (float)(ScreenWidth / (double)DesignWidth);
        ScaleY = (float)(ScreenHeight / (double)DesignHeight);
    }

    public static int FindRank(int value)
    {
        for (int i = 0; i < RankThresholds.Length; i++)
            if (RankThresholds[i] >= value)
                return i;
        return RankThresholds.Length;
    }

    public static int RankStep(int index)
    {
        if (index <= 0)
            return RankThresholds[0];
        int last = RankThresholds.Length - 1;
        if (index > last)
            index = last;
        return RankThresholds[index] - RankThresholds[index - 1];
    }

    // The experience from the given level (at least 1) to the next.
    public static int LevelStep(int level)
    {
        int last = LevelThresholds.Length - 1;
        if (level > last)
            level = last;
        return LevelThresholds[level] - LevelThresholds[level - 1];
    }
}
