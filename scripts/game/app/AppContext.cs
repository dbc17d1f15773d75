// Where every part of the game reaches the one application manager.
public static class AppContext
{
    public static AppManager manager;

    public static AppManager GetManager() { return manager; }
    public static void SetManager(AppManager value) { manager = value; }
    public static ServiceRegistry GetServices() { return manager.Services; }
    public static DtoFactory GetDtoFactory() { return manager.Dtos; }
    public static ResponseHandlerRegistry GetHandlers() { return manager.Handlers; }
}
