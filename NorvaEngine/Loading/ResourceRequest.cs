// A background load of resources by path; its asset is looked up once it is done.
using System;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ResourceRequest : AsyncOperation
    {
        // Filled by the engine, after the handle.
        internal string m_Path;
        internal Type m_Type;

        public Object asset
        {
            get { return Resources.Load(m_Path, m_Type); }
        }
    }
}
