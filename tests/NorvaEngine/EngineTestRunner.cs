// Runs this assembly's NUnit fixtures inside the engine's embedded runtime,
// where the internal calls are registered: a plain reflection walk over the
// fixtures, their set-up and tear-down methods, tests, test cases and case sources.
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
                    object[] sources = method.GetCustomAttributes(typeof(TestCaseSourceAttribute), false);
                    bool plain = method.GetCustomAttributes(typeof(TestAttribute), false).Length != 0;
                    if (!plain && cases.Length == 0 && sources.Length == 0)
                        continue;
                    System.Collections.Generic.List<object[]> argumentSets = new System.Collections.Generic.List<object[]>();
                    if (plain)
                        argumentSets.Add(null);
                    foreach (object testCase in cases)
                        argumentSets.Add(((TestCaseAttribute)testCase).Arguments);
                    foreach (object source in sources)
                        argumentSets.AddRange(SourceCases(type, ((TestCaseSourceAttribute)source).SourceName));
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

        // The cases of a static field, property or method of the fixture: each an
        // argument array, or one argument.
        static System.Collections.Generic.IEnumerable<object[]> SourceCases(Type type, string name)
        {
            const BindingFlags flags = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;
            object value = null;
            FieldInfo field = type.GetField(name, flags);
            PropertyInfo property = type.GetProperty(name, flags);
            MethodInfo source = type.GetMethod(name, flags, null, Type.EmptyTypes, null);
            if (field != null)
                value = field.GetValue(null);
            else if (property != null)
                value = property.GetValue(null, null);
            else if (source != null)
                value = source.Invoke(null, null);
            System.Collections.IEnumerable all = value as System.Collections.IEnumerable;
            if (all == null)
                throw new ArgumentException("no test case source " + name + " in " + type.Name);
            foreach (object testCase in all)
                yield return testCase as object[] ?? new object[] { testCase };
        }

        // Test-case arguments arrive as written (doubles for float literals); convert to the parameters.
        static object[] Convert(MethodInfo method, object[] arguments)
        {
            if (arguments == null)
                return null;
            ParameterInfo[] parameters = method.GetParameters();
            object[] converted = new object[arguments.Length];
            for (int i = 0; i < arguments.Length; i++)
            {
                Type wanted = parameters[i].ParameterType;
                if (arguments[i] == null || wanted.IsInstanceOfType(arguments[i]))
                    converted[i] = arguments[i];
                else if (wanted.IsEnum)
                    converted[i] = Enum.ToObject(wanted, arguments[i]);
                else
                    converted[i] = System.Convert.ChangeType(arguments[i], wanted);
            }
            return converted;
        }
    }
}
