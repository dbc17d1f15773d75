// Runs one fade at a time as a coroutine on a host component, frame by frame
// in scaled or unscaled time; a new fade stops the running one where it is.
using System.Collections;

namespace NorvaEngine.UI
{
    public class FadeRunner<T> where T : struct, IFadeValue
    {
        MonoBehaviour m_Host;
        IEnumerator m_Running;

        public void Init(MonoBehaviour host) { m_Host = host; }

        static IEnumerator Fade(T info)
        {
            if (!info.HasTarget())
                yield break;
            float elapsed = 0f;
            while (elapsed < info.duration)
            {
                elapsed += info.useUnscaledTime ? Time.unscaledDeltaTime : Time.deltaTime;
                info.ApplyAt(Mathf.Clamp01(elapsed / info.duration));
                yield return null;
            }
            info.ApplyAt(1f);
        }

        public void StartFade(T info)
        {
            if (m_Host == null)
            {
                Debug.LogWarning("A fade runner has no host component to run on");
                return;
            }
            if (m_Running != null)
            {
                m_Host.StopCoroutine(m_Running);
                m_Running = null;
            }
            if (!m_Host.gameObject.activeInHierarchy)
            {
                info.ApplyAt(1f);
                return;
            }
            m_Running = Fade(info);
            m_Host.StartCoroutine(m_Running);
        }
    }
}
