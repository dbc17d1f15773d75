// A callback of the event receiver: the receiver's own object first, then the message's argument.
using NorvaEngine;

public delegate void UIKeyCallback(GameObject go, KeyCode key);
