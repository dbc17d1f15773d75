// Every feature handler under replies of the wrong shape: each key any handler
// reads holds a seeded choice of text, number, table, list or nothing, for every
// code text as the action, as the plain and the typed record kinds. A bad reply
// may leave a hook unapplied (the base reports it), but nothing may escape the
// handler or the main-thread work it leaves, and no exception may be logged.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ReplyFuzzTests
    {
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = HandlerFixture.Open(FeatureHandlers.RegisterAll, UserDataManager.Instance.Clear);
        }

        [TearDown]
        public void Shut()
        {
            UserDataManager.Instance.Clear();
            GameWorld.LogNothing();
            HandlerFixture.Shut(manager);
        }

        static List<string> Texts(Func<FieldInfo, bool> which)
        {
            var texts = new List<string>();
            foreach (FieldInfo field in typeof(G).GetFields(BindingFlags.Public | BindingFlags.Static))
                if (field.IsLiteral && field.FieldType == typeof(string) && which(field))
                    texts.Add((string)field.GetValue(null));
            return texts;
        }

        static object Value(System.Random random, int depth)
        {
            switch (random.Next(depth > 1 ? 5 : 7))
            {
                case 0: return "x" + random.Next(3);
                case 1: return random.Next(-2, 3).ToString();
                case 2: return random.Next(-2, 3);
                case 3: return "";
                case 4: return true;
                case 5: return new ArrayList { Value(random, depth + 1), Value(random, depth + 1) };
                default:
                    var table = new Hashtable();
                    for (int i = random.Next(4); i > 0; i--)
                        table[KeyOf(random)] = Value(random, depth + 1);
                    return table;
            }
        }

        static List<string> keys;
        static string KeyOf(System.Random random) { return keys[random.Next(keys.Count)]; }

        static readonly Type[] Kinds = {
            typeof(BaseDto), typeof(FeatureRequest01), typeof(BagOwnerDto), typeof(WorldDto), typeof(TaskDto), typeof(ObjectPositionDto),
            typeof(SceneListDto), typeof(VisitDto), typeof(LoginDto), typeof(RecordCacheDto), typeof(PetQueryDto), typeof(PetPairDto),
        };

        [Test]
        public void NoReplyShapeEscapesAHandler()
        {
            keys = Texts(field => field.Name.EndsWith("Key"));
            keys.AddRange(G.OwnValueKeys);
            List<string> actions = Texts(field => field.Name.Length <= 3 && field.Name[0] == 'C');
            actions.Add(null);
            var random = new System.Random(90);
            GameWorld.LogEverything();
            var lines = GameWorld.Logged(() =>
            {
                for (int row = 0; row < FeatureHandlers.Catalogue.Length; row += 2)
                {
                    var module = (string)FeatureHandlers.Catalogue[row];
                    foreach (string action in actions)
                        foreach (string status in new[] { G.SuccessStatus, G.ErrorStatus, G.SendFailedStatus })
                        {
                            var record = (BaseDto)Activator.CreateInstance(Kinds[random.Next(Kinds.Length)]);
                            record.ModuleName = module;
                            record.ActionName = action;
                            record.Owner = manager;
                            record.Param = new ParamObject();
                            foreach (string key in keys)
                                if (random.Next(3) == 0)
                                    record.Param.SetResult(key, Value(random, 0));
                            record.Param.SetResult(G.StatusKey, status);
                            Assert.DoesNotThrow(() => Replies.Deliver(manager, record), module + " " + action);
                        }
                }
                GameFrames.Run(3);
            });
            GameWorld.LogNothing();
            ScriptLog.Line thrown = lines.Find(line => line.type == LogType.Exception);
            Assert.AreEqual(null, thrown.message, thrown.message);
        }
    }
}
