// Events and their dispatcher, the logger, the state machine and error types.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using Mpx.Core;
using Mpx.Exceptions;
using Mpx.Logging;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class EventLoggerFsmTests
    {
        [Test]
        public void DispatcherCallsListenersInOrder()
        {
            var owner = new object();
            var dispatcher = new MpEventDispatcher(owner);
            var calls = new List<string>();
            MpEventListener first = e => calls.Add("first");
            MpEventListener second = e => calls.Add("second");
            var silent = new BaseEvent("nobody");
            dispatcher.DispatchEvent(silent);
            Assert.IsNull(silent.Target);

            dispatcher.AddEventListener("t", first);
            dispatcher.AddEventListener("t", second);
            dispatcher.RemoveEventListener("t", e => { });
            dispatcher.RemoveEventListener("other", first);
            var evt = new BaseEvent("t");
            dispatcher.DispatchEvent(evt);
            CollectionAssert.AreEqual(new[] { "first", "second" }, calls);
            Assert.AreSame(owner, evt.Target);

            dispatcher.RemoveEventListener("t", first);
            dispatcher.RemoveEventListener("t", second);
            calls.Clear();
            var after = new BaseEvent("t");
            dispatcher.DispatchEvent(after);
            Assert.IsEmpty(calls);
            Assert.IsNull(after.Target);
            dispatcher.AddEventListener("t", first);
            dispatcher.RemoveAll();
            dispatcher.DispatchEvent(after);
            Assert.IsEmpty(calls);
        }

        [Test]
        public void BaseEventParameters()
        {
            var evt = new BaseEvent("t", null);
            Assert.IsNotNull(evt.Params);
            StringAssert.Contains(BaseEvent.NullMarker, evt.ToString());
            var table = new Hashtable { { "k", 1 } };
            evt.Params = table;
            Assert.AreSame(table, evt.Clone().Params);
            evt.Params = "not a table";
            Assert.IsNull(evt.Params);
            Assert.AreEqual(51, typeof(MpEvent).GetFields().Length);
            Assert.AreEqual(8, typeof(MpBuddyEvent).GetFields().Length);
            var texts = new HashSet<object>();
            foreach (var f in typeof(MpEvent).GetFields())
                Assert.IsTrue(texts.Add(f.GetValue(null)), f.Name);
        }

        class Owner : IMpLogOwner
        {
            public readonly MpEventDispatcher Dispatcher;
            public readonly List<BaseEvent> Events = new List<BaseEvent>();
            public Owner() { Dispatcher = new MpEventDispatcher(this); }
            public void DispatchEvent(BaseEvent evt) { Events.Add(evt); Dispatcher.DispatchEvent(evt); }
            public void AddEventListener(string type, MpEventListener listener) { Dispatcher.AddEventListener(type, listener); }
        }

        static string Console(Action action)
        {
            var previous = System.Console.Out;
            var capture = new StringWriter();
            System.Console.SetOut(capture);
            try { action(); }
            finally { System.Console.SetOut(previous); }
            return capture.ToString();
        }

        [Test]
        public void LoggerFiltersByLevel()
        {
            var owner = new Owner();
            var logger = new MpLogger(owner);
            var heard = new List<MpLogLevel>();
            foreach (MpLogLevel level in Enum.GetValues(typeof(MpLogLevel)))
                logger.AddEventListener(level, e => heard.Add(((MpLoggerEvent)e).Level));
            string text = Console(() =>
            {
                logger.Debug("dropped");
                logger.Info("a", "b");
                logger.Warn("w");
                logger.Error("e");
            });
            CollectionAssert.AreEqual(new[] { MpLogLevel.Info, MpLogLevel.Warn, MpLogLevel.Error }, heard);
            StringAssert.DoesNotContain("dropped", text);
            StringAssert.Contains("a b", text);
            Assert.AreEqual("a b", ((Hashtable)owner.Events[0].Params)[MpLogger.MessageKey]);
            Assert.AreEqual(MpLogger.GetEventType(MpLogLevel.Info), owner.Events[0].Type);
            var clone = (MpLoggerEvent)owner.Events[0].Clone();
            Assert.AreEqual(MpLogLevel.Info, clone.Level);
            Assert.AreSame(owner.Events[0].Params, clone.Params);

            logger.EnableConsoleTrace = false;
            Assert.AreEqual("", Console(() => logger.Error("quiet")));
            Assert.AreEqual(4, owner.Events.Count);

            var lonely = new MpLogger(null);
            lonely.AddEventListener(MpLogLevel.Info, e => { });
            StringAssert.Contains("only console", Console(() => lonely.Info("only console")));
        }

        enum State { Idle = 2, Busy = 1 }
        enum Step { Start, Stop }

        [Test]
        public void FsmSteps()
        {
            var fsm = new MpFsm();
            fsm.AddAllStates(typeof(State));
            fsm.AddStateTransition((int)State.Idle, (int)State.Busy, (int)Step.Start);
            fsm.AddStateTransition((int)State.Busy, (int)State.Idle, (int)Step.Stop);
            fsm.SetCurrentState((int)State.Idle);
            Assert.AreEqual((int)State.Idle, fsm.ApplyTransition((int)Step.Stop), "unknown transition keeps the state");
            Assert.AreEqual((int)State.Busy, fsm.ApplyTransition((int)Step.Start));
            Assert.AreEqual((int)State.Busy, fsm.GetCurrentState());
            Assert.Throws<InvalidCastException>(() => fsm.ApplyTransition("x"));
            Assert.Throws<InvalidCastException>(() => fsm.AddState(1L));

            fsm.AddState((int)State.Busy);
            fsm.AddStateTransition((int)State.Busy, 9, (int)Step.Start);
            Assert.AreEqual((int)State.Idle, fsm.FindStateByName((int)State.Busy).ApplyTransition((int)Step.Stop),
                "a duplicate state: lookups find the first copy, which holds the transitions");
            Assert.AreEqual(9, fsm.ApplyTransition((int)Step.Start));
        }

        [Test]
        public void ValidationErrorCopiesItsList()
        {
            var reasons = new List<string> { "a" };
            var error = new MpValidationError("bad", reasons);
            reasons.Add("b");
            CollectionAssert.AreEqual(new[] { "a" }, error.Errors);
            Assert.AreEqual("bad", error.Message);
        }
    }
}
