// Makes request records with their owner set.
using System;

public class DtoFactory
{
    readonly AppManager owner;

    public DtoFactory(AppManager owner) { this.owner = owner; }

    // A type that is not a request record fails with an invalid cast.
    public T Create<T>() where T : new()
    {
        object made = new T();
        var record = (BaseDto)made;
        record.Owner = owner;
        return (T)made;
    }
}
