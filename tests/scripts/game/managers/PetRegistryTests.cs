// The pet registry: one record per pet updated in place, detached parses that
// touch nothing, the type and name rules, and the user who has the pet now.
using System;
using System.Collections;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class PetRegistryTests
    {
        const int Self = 500;
        const int Other = 31;
        const int Keeper = 77;
        static PetDataManager Pets { get { return PetDataManager.Instance; } }
        static UserDataManager Users { get { return UserDataManager.Instance; } }

        [SetUp]
        public void Open()
        {
            Pets.Clear();
            PetTypeConfig.Clear();
            PetTypeConfig.Put(1);
            PetTypeConfig.Put(4);
            Users.Clear();
            Users.SelfUserId = Self;
            Users.VisitedUserId = Self;
            foreach (int id in new[] { Self, Other, Keeper })
            {
                var user = new UserData();
                user.SetIdText(id.ToString());
                Users.AddUser(id, user);
            }
        }

        [TearDown]
        public void Shut()
        {
            Pets.Clear();
            PetTypeConfig.Clear();
            Users.Clear();
            Users.SelfUserId = 0;
            Users.VisitedUserId = 0;
        }

        static Hashtable Pet(int id, int owner, params object[] fields)
        {
            var pet = new Hashtable { { G.PetIdKey, id.ToString() }, { G.PetOwnerKey, owner.ToString() } };
            for (int i = 0; i < fields.Length; i += 2)
                pet[fields[i]] = fields[i + 1];
            return pet;
        }

        [Test]
        public void APetParsedTwiceIsOneRecordUpdated()
        {
            PetData first = Pets.ParsePet(Pet(9, Other, G.PetLevelKey, "3", G.PetNameKey, CommonUtil.EncodeBase64("Rex"), G.PetCopiedKey, "6"), true);
            PetData second = Pets.ParsePet(Pet(9, Other, G.PetLevelKey, "0", G.PetCounterKey, "-4", G.PetTypeKey, "4"), true);
            Assert.AreSame(first, second);
            Assert.AreSame(first, Pets.GetPet(9));
            Assert.AreSame(first, Pets.GetPetByText("9"));
            Assert.AreEqual(new object[] { 1, 0, 4, "", 0, 1, Other }, new object[] { second.level, second.counter, second.typeId, second.name,
                second.copiedValue, second.valueOne, second.ownerId });
            Assert.AreSame(first, Users.GetUser(Other).GetPet(9), "filed with its owner");
            Assert.AreEqual(1, Pets.GetPetsOfUser(Other).Count);
        }

        [Test]
        public void ADetachedParseTouchesNothing()
        {
            PetData loose = Pets.ParsePet(Pet(9, Other, G.PetNameKey, CommonUtil.EncodeBase64("Rex")), false);
            Assert.AreEqual("Rex", loose.name);
            Assert.IsNull(Pets.GetPet(9));
            Assert.IsFalse(Users.GetUser(Other).HasPet(9));
            Assert.IsNull(Pets.ParsePet(null, true));
            Assert.IsNull(Pets.ParsePet("not a pet", true));
        }

        // type sent, owner, type kept
        [TestCase(0, Other, 1)]
        [TestCase(0, Self, 0)]
        [TestCase(4, Other, 4)]
        [TestCase(9, Self, 1)]
        public void UnknownTypesBecomeTypeOneButAnOwnTypeZeroStays(int type, int owner, int kept)
        {
            Assert.AreEqual(kept, Pets.ParsePet(Pet(9, owner, G.PetTypeKey, type.ToString()), true).typeId);
        }

        [Test]
        public void AKeptPetIsFiledWithItsKeeperUntilTheDeadline()
        {
            var detail = new Hashtable { { G.PetKeeperKey, Keeper.ToString() },
                { G.PetKeeperUntilKey, CommonUtil.LocalClock().AddHours(1).ToString("yyyy-MM-dd HH:mm:ss") }, { G.PetGrowthKey, "3" } };
            PetData kept = Pets.ParsePet(Pet(9, Other, G.PetDetailKey, detail), true);
            Assert.IsTrue(Users.GetUser(Keeper).HasPet(9));
            Assert.IsFalse(Users.GetUser(Other).HasPet(9));
            Assert.AreEqual(3, kept.growthStage);
            detail[G.PetKeeperUntilKey] = CommonUtil.LocalClock().AddHours(-1).ToString("yyyy-MM-dd HH:mm:ss");
            Pets.ParsePet(Pet(9, Other, G.PetDetailKey, detail), true);
            Assert.IsTrue(Users.GetUser(Other).HasPet(9), "past the deadline the owner has it");
            Pets.ParsePet(Pet(10, 4242), true);
            Assert.IsNotNull(Pets.GetPet(10), "a holder without a record: the registry only");
        }

        [Test]
        public void ScenePetsCountTheHostsWhenVisiting()
        {
            Pets.ParsePet(Pet(1, Self), true);
            Pets.ParsePet(Pet(2, Other), true);
            Pets.ParsePet(Pet(3, Other), true);
            Assert.AreEqual(1, Pets.CountScenePets());
            Users.SetVisitedUserId(Other);
            Assert.AreEqual(3, Pets.CountScenePets());
            Pets.RemovePetById(2);
            Pets.RemovePet(Pets.GetPet(3));
            Pets.RemovePet(null);
            Assert.IsNull(Pets.GetPet(2));
            Assert.IsNull(Pets.GetPet(3));
        }

        [TestCase("12_34", 34)]
        [TestCase("", 0)]
        [TestCase(null, 0)]
        [TestCase("12", 0)]
        public void ThePetIdOfAnActorKey(string key, int petId) { Assert.AreEqual(petId, PetDataManager.PetIdFromActorKey(key)); }
    }
}
