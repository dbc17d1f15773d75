// Enumerates the values of an array container.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Mpx.Entities.Data
{
    public class MpDataArrayEnumerator : IEnumerator
    {
        readonly List<MpDataWrapper> data;
        int cursorIndex = -1;

        public MpDataArrayEnumerator(List<MpDataWrapper> data)
        {
            this.data = data;
        }

        public bool MoveNext()
        {
            if (cursorIndex != data.Count)
                ++cursorIndex;
            return cursorIndex != data.Count;
        }

        public void Reset()
        {
            cursorIndex = -1;
        }

        public object Current
        {
            get
            {
                if (cursorIndex == -1 || cursorIndex == data.Count)
                    throw new InvalidOperationException("MpDataArrayEnumerator: no current element");
                var wrapper = data[cursorIndex];
                return wrapper == null ? null : wrapper.Data;
            }
        }
    }
}
