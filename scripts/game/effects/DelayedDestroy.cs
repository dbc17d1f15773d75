// Removes its own game object a set time after it starts, calling back first
// when a callback is set. It is configured where it is placed; a delay of 0
// (or less, or not a number) leaves the object alive.
using System;
using System.Collections;
using NorvaEngine;

public class DelayedDestroy : MonoBehaviour
{
    public Action<object> beforeDestroy;
    public object beforeDestroyArgument;
    public float delaySeconds;

    void Start() { BeginCountdown(); }

    public void BeginCountdown()
    {
        if (delaySeconds > 0f)
            StartCoroutine(DestroyAfterDelay());
    }

    // The delay is read when the wait begins; a stopped countdown destroys nothing.
    public IEnumerator DestroyAfterDelay()
    {
        yield return new WaitForSeconds(delaySeconds);
        if (beforeDestroy != null)
            beforeDestroy(beforeDestroyArgument);
        Destroy(gameObject);
    }
}
