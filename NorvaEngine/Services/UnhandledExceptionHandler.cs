// Writes a script exception that nothing caught to the engine log, with its
// chain of inner exceptions, before the engine's native handler decides what
// becomes of the process. The engine subscribes it by name once the script
// assemblies are loaded.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public static class UnhandledExceptionHandler
    {
        const string kUnhandledTitle = "Unhandled Exception: ";
        const string kInnerTitle = "Inner Exception: ";

        // Each call subscribes once more; the subscription lives in the domain's event.
        static void RegisterUECatcher()
        {
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception exception = args.ExceptionObject as Exception;
            if (exception != null)
                PrintException(kUnhandledTitle, exception);
            NativeUnhandledExceptionHandler();
        }

        // One error line per exception of the chain, outermost first.
        static void PrintException(string title, Exception e)
        {
            Debug.LogError(title + e.ToString());
            if (e.InnerException != null)
                PrintException(kInnerTitle, e.InnerException);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void NativeUnhandledExceptionHandler();
    }
}
