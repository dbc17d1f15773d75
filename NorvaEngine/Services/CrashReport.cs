// The crash reports that earlier runs left behind, read once per run and kept
// oldest first; removing one deletes its stored file.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class CrashReport
    {
        static readonly object s_ReportsLock = new object();
        static List<CrashReport> s_InternalReports;

        readonly string id;
        public readonly DateTime time;
        public readonly string text;

        CrashReport(string id, DateTime time, string text)
        {
            this.id = id;
            this.time = time;
            this.text = text;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool RemoveReport(string id);

        static int Compare(CrashReport c1, CrashReport c2)
        {
            long t1 = c1.time.Ticks, t2 = c2.time.Ticks;
            return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
        }

        // Built once per run: reports stored later in the run are not listed.
        static void PopulateReports()
        {
            lock (s_ReportsLock)
            {
                if (s_InternalReports != null)
                    return;
                string[] ids = GetReports();
                s_InternalReports = new List<CrashReport>(ids.Length);
                foreach (string id in ids)
                {
                    double seconds;
                    string text;
                    GetReportData(id, out seconds, out text);
                    DateTime time = new DateTime(1970, 1, 1).AddSeconds(seconds);
                    s_InternalReports.Add(new CrashReport(id, time, text));
                }
                s_InternalReports.Sort(Compare);
            }
        }

        public static CrashReport[] reports
        {
            get
            {
                PopulateReports();
                lock (s_ReportsLock)
                    return s_InternalReports.ToArray();
            }
        }

        public static CrashReport lastReport
        {
            get
            {
                PopulateReports();
                lock (s_ReportsLock)
                    return s_InternalReports.Count > 0 ? s_InternalReports[s_InternalReports.Count - 1] : null;
            }
        }

        public static void RemoveAll()
        {
            foreach (CrashReport report in reports)
                report.Remove();
        }

        // A report whose file is already gone stays listed.
        public void Remove()
        {
            if (RemoveReport(id))
            {
                lock (s_ReportsLock)
                    s_InternalReports.Remove(this);
            }
        }
    }
}
