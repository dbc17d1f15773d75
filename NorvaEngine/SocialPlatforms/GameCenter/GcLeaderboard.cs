// One leaderboard load of the platform service: copies the score records it
// delivers into the script's leaderboard.
using System;
using System.Runtime.InteropServices;
using NorvaEngine.SocialPlatforms.Impl;

namespace NorvaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        IntPtr m_NativeLeaderboard;
        SocialLeaderboard m_Leaderboard;

        public GcLeaderboard(SocialLeaderboard board)
        {
            m_Leaderboard = board;
        }

        ~GcLeaderboard()
        {
            Dispose();
        }

        public bool Contains(SocialLeaderboard board)
        {
            return ReferenceEquals(m_Leaderboard, board);
        }

        public void SetScores(GcScoreData[] scoreData)
        {
            if (m_Leaderboard == null)
                return;
            IScore[] scores = new IScore[scoreData.Length];
            for (int i = 0; i < scoreData.Length; ++i)
                scores[i] = scoreData[i].ToScore();
            m_Leaderboard.SetScores(scores);
        }

        public void SetLocalScore(GcScoreData scoreData)
        {
            if (m_Leaderboard != null)
                m_Leaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        public void SetMaxRange(uint maxRange)
        {
            if (m_Leaderboard != null)
                m_Leaderboard.SetMaxRange(maxRange);
        }

        public void SetTitle(string title)
        {
            if (m_Leaderboard != null)
                m_Leaderboard.SetTitle(title);
        }

        // Releases the native request; this player starts none, so there is only
        // the handle to forget.
        public void Dispose()
        {
            m_NativeLeaderboard = IntPtr.Zero;
        }
    }
}
