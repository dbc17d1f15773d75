// One instance of each request service, made on the first request for its type
// and told which registry it belongs to. Main thread only.
using System;
using System.Collections.Generic;

public class ServiceRegistry
{
    readonly Dictionary<Type, object> services = new Dictionary<Type, object>();
    readonly object owner;

    public ServiceRegistry(object owner) { this.owner = owner; }

    public object Owner { get { return owner; } }

    // A type without the service interface fails with an invalid cast and leaves
    // the registry as it was.
    public T Get<T>() where T : class, new()
    {
        object instance;
        if (services.TryGetValue(typeof(T), out instance))
            return (T)instance;
        var made = new T();
        var service = (IRegistryService)made;
        service.SetRegistry(this);
        services[typeof(T)] = made;
        return made;
    }
}
