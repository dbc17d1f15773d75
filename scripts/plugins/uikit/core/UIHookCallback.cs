// The kit's callback: no parameters, no result; its target and method tell
// which object and handler it calls.
public delegate void UIHookCallback();
