// The service registry: one service per type, told its registry once.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RegistryTests
    {
        public class CountingService : BaseService
        {
            public int Told;

            public override void SetContainer(ServiceRegistry registry)
            {
                base.SetContainer(registry);
                Told++;
            }
        }

        public class NoService
        {
        }

        [Test]
        public void OneInstancePerTypeToldOnce()
        {
            var owner = new object();
            var registry = new ServiceRegistry(owner);
            var first = registry.Get<CountingService>();
            Assert.AreSame(first, registry.Get<CountingService>());
            Assert.AreEqual(1, first.Told);
            Assert.AreSame(registry, first.Container);
            Assert.AreSame(owner, registry.Owner);
        }

        [Test]
        public void ATypeWithoutTheInterfaceFailsAndLeavesTheRegistryWorking()
        {
            var registry = new ServiceRegistry(null);
            Assert.Throws<InvalidCastException>(() => registry.Get<NoService>());
            Assert.Throws<InvalidCastException>(() => registry.Get<NoService>());
            Assert.IsNotNull(registry.Get<CountingService>());
        }
    }
}
