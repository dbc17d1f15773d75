// An in-queue callback that takes its own keyed record.
using System.Collections;

namespace Mpx.Transport
{
    public delegate void MpCustomCallback(Hashtable record);
}
