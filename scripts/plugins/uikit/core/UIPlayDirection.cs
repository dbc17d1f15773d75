// Which way an animation player plays: backward, the reverse of its last
// play (forward after anything but a forward play), or onward.
public enum UIPlayDirection
{
    Backward = -1,
    OppositeOfLast = 0,
    Onward = 1,
}
