// The integer callback of the main-thread queue.
public delegate void IntCallback(int value);
