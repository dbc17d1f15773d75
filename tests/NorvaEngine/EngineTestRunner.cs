// Runs this assembly's NUnit fixtures inside the engine's embedded runtime,
// where the internal calls are registered: a plain reflection walk over the
// fixtures, their set-up and tear-down methods, tests and test cases.
using System;
using System.Reflection;
using System.Text;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static partial class EngineTestRunner
    {
        // "passed N failed N skipped N" and one line per failure.
        public static string RunAll() { return Run(null); }

        // The same for the one fixture of that class name.
        public static string RunFixture(string fixtureName) { return Run(fixtureName); }

        static string Run(string fixtureName)
        {
            EngineHost.Active = true;
            int passed = 0, failed = 0, skipped = 0;
            StringBuilder failures = new StringBuilder();
            foreach (Type type in typeof(EngineTestRunner).Assembly.GetTypes())
            {
                if (type.GetCustomAttributes(typeof(TestFixtureAttribute), false).Length == 0)
                    continue;
                if (fixtureName != null && type.Name != fixtureName)
                    continue;
                System.Collections.Generic.List<MethodInfo> setUps = new System.Collections.Generic.List<MethodInfo>();
                System.Collections.Generic.List<MethodInfo> tearDowns = new System.Collections.Generic.List<MethodInfo>();
                foreach (MethodInfo method in type.GetMethods())
                {
                    if (method.GetCustomAttributes(typeof(SetUpAttribute), true).Length != 0)
                        setUps.Add(method);
                    if (method.GetCustomAttributes(typeof(TearDownAttribute), true).Length != 0)
                        tearDowns.Add(method);
                }
                foreach (MethodInfo method in type.GetMethods())
                {
                    object[] cases = method.GetCustomAttributes(typeof(TestCaseAttribute), false);
                    bool plain = method.GetCustomAttributes(typeof(TestAttribute), false).Length != 0;
                    if (!plain && cases.Length == 0)
                        continue;
                    object[][] argumentSets = new object[plain ? 1 : cases.Length][];
                    for (int i = 0; i < cases.Length; i++)
                        argumentSets[i] = ((TestCaseAttribute)cases[i]).Arguments;
                    foreach (object[] arguments in argumentSets)
                    {
                        string name = type.Name + "." + method.Name;
                        try
                        {
                            object fixture = Activator.CreateInstance(type);
                            try
                            {
                                foreach (MethodInfo setUp in setUps)
                                    setUp.Invoke(fixture, null);
                                method.Invoke(fixture, Convert(method, arguments));
                            }
                            finally
                            {
                                foreach (MethodInfo tearDown in tearDowns)
                                    tearDown.Invoke(fixture, null);
                            }
                            passed++;
                        }
                        catch (TargetInvocationException e)
                        {
                            if (e.InnerException is IgnoreException)
                            {
                                skipped++;
                                continue;
                            }
                            failed++;
                            failures.Append("FAILED: ").Append(name).Append(": ").Append(e.InnerException.Message.Replace('\n', ' ')).Append('\n');
                        }
                    }
                }
            }
            return string.Format("passed {0} failed {1} skipped {2}\n{3}", passed, failed, skipped, failures);
        }

        // Test-case arguments arrive as written (doubles for float literals); convert to the parameters.
        static object[] Convert(MethodInfo method, object[] arguments)
        {
            if (arguments == null)
                return null;
            ParameterInfo[] parameters = method.GetParameters();
            object[] converted = new object[arguments.Length];
            for (int i = 0; i < arguments.Length; i++)
                converted[i] = arguments[i] == null ? null : System.Convert.ChangeType(arguments[i], parameters[i].ParameterType);
            return converted;
        }
    }
}
