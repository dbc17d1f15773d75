// An achievement of the local player and its progress, as platforms fill it.
using System;

namespace NorvaEngine.SocialPlatforms.Impl
{
    public class SocialAchievement : IAchievement
    {
        internal const string PlaceholderID = "unknown-achievement";

        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;

        public SocialAchievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            this.id = id;
            this.percentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public SocialAchievement(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue)
        {
        }

        public SocialAchievement()
            : this(PlaceholderID, 0.0)
        {
        }

        public override string ToString()
        {
            return id + " - " + percentCompleted + " - " + completed + " - " + hidden + " - " + lastReportedDate;
        }

        public void ReportProgress(Action<bool> callback) { ActivePlatform.Instance.ReportProgress(id, percentCompleted, callback); }

        public void SetCompleted(bool value) { m_Completed = value; }
        public void SetHidden(bool value) { m_Hidden = value; }
        public void SetLastReportedDate(DateTime date) { m_LastReportedDate = date; }

        public string id { get; set; }
        public double percentCompleted { get; set; }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }
    }
}
