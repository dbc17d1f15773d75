// The set-up shared by the fixtures of the feature modules' reply handlers: a
// manager on the loopback defaults with the fixture's handlers registered, the
// own user signed in as 500, and the game state the replies touch cleared before
// and after each test. A fixture deriving from this names its handlers and the
// state its own modules keep; the static pair serves fixtures that register
// every feature handler and clear what they need themselves.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public abstract class HandlerFixture
    {
        public const int SelfUserId = 500;

        // The plain ids the handler fixtures' replies name, configured as items.
        static readonly string[] ReplyItems = { "i1", "i7", "a", "b", "c", "x", "bed", "bed0", "bed1", "bed2", "old", "2A100005" };

        protected AppManager manager;

        // The fixture's handlers on the new manager's registry.
        protected abstract void Register(ResponseHandlerRegistry handlers);

        // The state the fixture's own modules keep, beyond the player's.
        protected virtual void ClearModules() { }

        [SetUp]
        public void Open()
        {
            manager = Open(Register, Clear);
            TestItems.Configure(ReplyItems);
        }

        [TearDown]
        public void Shut()
        {
            Clear();
            Shut(manager);
        }

        protected void Deliver(BaseDto record) { Replies.Deliver(manager, record); }

        void Clear()
        {
            UserDataManager.Instance.Clear();
            PetDataManager.Instance.Clear();
            TaskManager.Instance.Clear();
            BagManager.Instance.Clear();
            ClearModules();
        }

        // A manager with the handlers `register` adds, the state `clear` drops
        // cleared, and the own user signed in.
        public static AppManager Open(Action<ResponseHandlerRegistry> register, Action clear)
        {
            AppManager opened = GameWorld.NewManager(null);
            register(opened.Handlers);
            clear();
            UserDataManager.Instance.SelfUserId = SelfUserId;
            return opened;
        }

        // The own user signed out and the manager closed.
        public static void Shut(AppManager opened)
        {
            UserDataManager.Instance.SelfUserId = 0;
            GameWorld.Close(opened);
        }
    }
}
