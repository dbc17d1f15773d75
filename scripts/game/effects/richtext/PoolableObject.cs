// The base of every pooled object of the package: a pool hands it out with its
// return handler set and takes it back once; a second release does nothing.
namespace RichMarkup
{
    public abstract class PoolableObject : System.IDisposable
    {
        ReturnToPoolHandler returnHandler;

        public virtual void Release()
        {
            ReturnToPoolHandler handler = returnHandler;
            if (handler != null)
                handler(this);
        }

        public abstract void OnRelease();
        public abstract void OnAcquire();

        public void SetReturnHandler(ReturnToPoolHandler handler) { returnHandler = handler; }

        public bool IsHandedOut { get { return returnHandler != null; } }

        public void Dispose() { Release(); }

        ~PoolableObject()
        {
            if (returnHandler != null)
                RichTextConfig.Log(LogLevel.Warning, MarkupLiterals.PoolLeakWarningText + "{0}", GetType().Name);
        }
    }
}
