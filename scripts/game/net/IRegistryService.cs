// What the service registry tells each service it creates: the registry it belongs to.
public interface IRegistryService
{
    void SetRegistry(ServiceRegistry registry);
}
