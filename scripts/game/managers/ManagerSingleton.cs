// The one instance of a manager: made on first use, under a lock, since replies
// reach the managers on their own threads.
public static class ManagerSingleton<T> where T : class, new()
{
    static T instance;
    static readonly object instanceLock = new object();

    public static T Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new T();
                return instance;
            }
        }
    }
}
