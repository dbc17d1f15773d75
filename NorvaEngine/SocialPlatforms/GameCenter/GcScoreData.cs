// One score record as the platform service delivers it.
using System;
using System.Runtime.InteropServices;
using NorvaEngine.SocialPlatforms.Impl;

namespace NorvaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        // The value travels as two halves; the date as seconds since 1970.
        public Score ToScore()
        {
            long value = ((long)m_ValueHigh << 32) | (uint)m_ValueLow;
            DateTime date = new DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind.Utc).AddSeconds(m_Date);
            return new Score(m_Category, value, m_PlayerID, date, m_FormattedValue, m_Rank);
        }
    }
}
