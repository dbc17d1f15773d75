// The user record's numbers: the level with its floor, the two experience scales,
// the capped points, the membership tier, the capacities and the date check.
using System;

public partial class UserData
{
    public static readonly int[] MemberTierThresholds = { 100, 500, 1500, 5000, 15000, 50000 };
    public static readonly float[] MemberTierFactors = { 1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f };

    public int Level
    {
        get
        {
            if (level <= 0)
                level = 1;
            return level;
        }
        set { level = value; }
    }

    public void SetNotifiedCount(int value)
    {
        notifiedCount = value;
        LogUtil.Log("user count changed ", value);
    }

    public void SetNotifiedValue(int value)
    {
        notifiedValue = value;
        LogUtil.Log("user value changed ", value);
    }

    public int Capacity
    {
        get
        {
            if (capacity < 2)
                capacity = 2;
            return capacity;
        }
    }

    public int BaseCapacity
    {
        get
        {
            if (baseCapacity < 2)
                baseCapacity = 2;
            return baseCapacity;
        }
    }

    public int GetExtraCapacity() { return Math.Max(Capacity - BaseCapacity, 0) + 10; }

    public int Exp { get { return exp; } set { exp = value >= 0 ? value : 0; } }
    public int PointsCap { get { return pointsCap; } set { pointsCap = value; } }
    public int UserValue3 { get { return userValue3; } set { userValue3 = value; } }
    public int MemberPoints { get { return memberPoints; } set { memberPoints = value; } }

    // The cap applies when points are written, not when the cap changes.
    public void SetCappedPoints(int value)
    {
        if (value == points)
            return;
        if (value > pointsCap)
            value = pointsCap;
        points = value > 0 ? value : 0;
    }

    public int GetExpInLevel()
    {
        int[] table = LevelTables.LevelExp;
        int current = Level;
        return exp - table[current < table.Length ? current - 1 : table.Length - 1];
    }

    public float GetExpProgress() { return GetExpInLevel() * 100 / LevelTables.LevelExpWidth(Level) / 100f; }

    public int GetSecondaryLevel() { return LevelTables.SecondaryLevelOf(secondaryExp); }

    public int GetSecondaryNextThreshold()
    {
        int secondary = GetSecondaryLevel();
        return secondary >= LevelTables.SecondaryExp.Length ? 1 : LevelTables.SecondaryExp[secondary];
    }

    public float GetSecondaryProgress() { return secondaryExp * 100 / GetSecondaryNextThreshold() / 100f; }

    public int GetThresholdIndex()
    {
        for (int i = 0; i < MemberTierThresholds.Length; i++)
            if (memberPoints < MemberTierThresholds[i])
                return i;
        return MemberTierThresholds.Length;
    }

    public bool IsMembershipLapsed()
    {
        if (string.IsNullOrEmpty(memberExpiry))
            return true;
        return (ServerTime - CommonUtil.ParseDateTime(memberExpiry)).TotalSeconds >= 0;
    }

    public int GetEffectiveTier() { return IsMembershipLapsed() ? 0 : GetThresholdIndex(); }
    public bool HasMemberTier() { return GetThresholdIndex() > 0; }

    // Tier 6 lies past both six-entry tables: it reads their last entries.
    public float GetTierFactor()
    {
        if (IsMembershipLapsed())
            return HasMemberTier() ? 0.95f : 1.0f;
        return MemberTierFactors[Math.Min(GetThresholdIndex(), MemberTierFactors.Length - 1)];
    }

    public int GetTierThreshold() { return MemberTierThresholds[Math.Min(GetThresholdIndex(), MemberTierThresholds.Length - 1)]; }

    public bool HasAllowanceLeft() { return memberAllowances[GetEffectiveTier()] - memberUsed > 0; }

    public bool IsDate4Passed() { return ServerTime.Ticks > detailDate4.Ticks; }
    public bool IsUnlocked() { return detailValue9 != 0; }
    public bool IsSharedSwitchOn() { return detailValue26 == 0 && SharedSwitch; }
}
