// The own user's two time-limited privileges, each a kind (1, 2, or 3 for both)
// and an expiry against the server time; and one callback a window leaves to
// run once the server has updated the own user.
using System;

public class PrivilegeManager
{
    const int PendingMode = 3;

    static PrivilegeManager instance;

    public object PendingTarget;
    public Action<object> PendingCallback;

    public static PrivilegeManager Instance
    {
        get
        {
            if (instance == null)
                instance = new PrivilegeManager();
            return instance;
        }
    }

    static UserData Self { get { return UserDataManager.Instance.GetSelfUser(); } }

    // An expiry equal to the server time has not passed.
    static bool Passed(DateTime expiry) { return RecordBase.ServerTime.Ticks > expiry.Ticks; }

    public static bool IsPrivilegeAExpired()
    {
        UserData self = Self;
        return self != null && Passed(self.PrivilegeAExpiry);
    }

    public static bool IsPrivilegeBExpired()
    {
        UserData self = Self;
        return self != null && Passed(self.PrivilegeBExpiry);
    }

    public static bool IsAnyPrivilegeExpired() { return IsPrivilegeAExpired() || IsPrivilegeBExpired(); }

    static bool Holds(byte kind, int flag, DateTime expiry) { return (kind == flag || kind == 3) && !Passed(expiry); }

    public static bool HasPrivilegeAFlag2()
    {
        UserData self = Self;
        return self != null && Holds(self.PrivilegeAKind, 2, self.PrivilegeAExpiry);
    }

    public static bool HasPrivilegeBFlag2()
    {
        UserData self = Self;
        return self != null && Holds(self.PrivilegeBKind, 2, self.PrivilegeBExpiry);
    }

    public static bool HasPrivilegeBFlag1()
    {
        UserData self = Self;
        return self != null && Holds(self.PrivilegeBKind, 1, self.PrivilegeBExpiry);
    }

    public void SetPending(object target, Action<object> callback)
    {
        PendingTarget = target;
        PendingCallback = callback;
        MainHudWindow.SetMode(PendingMode);
    }

    // Runs the stored callback on the main thread after a user update.
    public void FirePendingCallback()
    {
        if (PendingCallback == null)
            return;
        AppManager app = AppContext.GetManager();
        if (app == null)
            InvokePendingCallback(null);
        else
            app.RunOnMainThreadDto(record => InvokePendingCallback(record), null);
    }

    // The callback runs once: it is taken before it runs, so a second update
    // queued before the first ran finds nothing, and a callback that sets a new
    // one keeps it.
    public void InvokePendingCallback(object argument)
    {
        Action<object> callback = PendingCallback;
        if (callback == null)
            return;
        PendingCallback = null;
        callback(argument);
    }

    public static void RefreshMainHud()
    {
        if (MainHudWindow.Instance != null)
            MainHudWindow.Instance.Refresh(false);
    }
}
