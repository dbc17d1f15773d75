// One call waiting for the main thread: any of an object, a record and an integer
// callback, each with its argument, run in that order.
using System;

public class MainThreadCall
{
    public object ObjectArg;
    public BaseDto DtoArg;
    CallFunc objectCallback;
    DtoCallback dtoCallback;
    IntCallback intCallback;
    public int IntArg;

    public CallFunc ObjectCallback { get { return objectCallback; } }
    public DtoCallback DtoCallback { get { return dtoCallback; } }
    public IntCallback IntCallback { get { return intCallback; } }

    // Combining casts the result back: a combination of another delegate type fails.
    public void AddObjectCallback(Delegate callback) { objectCallback = (CallFunc)Delegate.Combine(objectCallback, callback); }
    public void RemoveObjectCallback(Delegate callback) { objectCallback = (CallFunc)Delegate.Remove(objectCallback, callback); }
    public void AddDtoCallback(Delegate callback) { dtoCallback = (DtoCallback)Delegate.Combine(dtoCallback, callback); }
    public void RemoveDtoCallback(Delegate callback) { dtoCallback = (DtoCallback)Delegate.Remove(dtoCallback, callback); }
    public void AddIntCallback(Delegate callback) { intCallback = (IntCallback)Delegate.Combine(intCallback, callback); }
    public void RemoveIntCallback(Delegate callback) { intCallback = (IntCallback)Delegate.Remove(intCallback, callback); }

    public void Invoke()
    {
        if (objectCallback != null)
            objectCallback(ObjectArg);
        if (dtoCallback != null)
            dtoCallback(DtoArg);
        if (intCallback != null)
            intCallback(IntArg);
    }
}
