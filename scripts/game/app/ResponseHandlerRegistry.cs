// Response handlers by module name: a type registered under the name, one instance
// made on its first request and kept. Replies arrive on several threads, so the
// tables take a lock; a handler is never made twice.
using System;
using System.Collections.Generic;

public class ResponseHandlerRegistry
{
    readonly Dictionary<string, IResponseHandler> instances = new Dictionary<string, IResponseHandler>();
    readonly Dictionary<string, Type> types = new Dictionary<string, Type>();
    readonly object tablesLock = new object();
    public DtoCallback Listener;
    public readonly AppManager Owner;

    public ResponseHandlerRegistry(AppManager owner) { Owner = owner; }

    public void Register(string moduleName, Type handlerType)
    {
        lock (tablesLock)
            types[moduleName] = handlerType;
    }

    // Null for a name without a registered type; a type that is not a handler fails
    // with an invalid cast when first asked for.
    public IResponseHandler GetHandler(string moduleName)
    {
        if (moduleName == null)
            return null;
        lock (tablesLock)
        {
            IResponseHandler handler;
            if (instances.TryGetValue(moduleName, out handler))
                return handler;
            Type type;
            if (!types.TryGetValue(moduleName, out type))
                return null;
            handler = (IResponseHandler)Activator.CreateInstance(type);
            handler.SetRegistry(this);
            handler.SetListener(Listener);
            instances[moduleName] = handler;
            return handler;
        }
    }
}
