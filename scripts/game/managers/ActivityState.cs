// One timed activity's state as the server last told it.
using System;
using System.Collections;

public class ActivityState
{
    public int id;
    public int status;
    public int secondValue;
    public ArrayList entries = new ArrayList();
    public DateTime stamp;
}
