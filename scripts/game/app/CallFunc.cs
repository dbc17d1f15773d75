// The listener of an application event and the object callback of the main-thread queue.
public delegate void CallFunc(object argument);
