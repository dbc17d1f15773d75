// The configuration file: the XML reader's rules and the loader's defaults and failures.
using System.Collections;
using System.IO;
using Mpx.Config;
using Mpx.Core;
using Mpx.Exceptions;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class ConfigTests
    {
        static MpXmlNode Parse(string xml) { return new MpXmlParser().Parse(xml); }

        [Test]
        public void ReaderRules()
        {
            MpXmlNode root = Parse("<?xml version=\"1.0\"?><!-- note --><a x=\"1\" y='two' z=bare><b> 9 </b><c k=\"v\" flag />"
                + "<![CDATA[<raw>]]><b/></a>");
            MpXmlNode a = root.GetNode("a>0");
            Assert.AreEqual("1", a["@x"]);
            Assert.AreEqual("two", a["@y"]);
            Assert.AreEqual("", a["@z"]);
            Assert.AreEqual(" 9 ", root.GetValue("a>0>b>0>" + MpXmlNode.TextKey));
            Assert.IsNotNull(a.GetNodeList("b/"));
            MpXmlNode c = root.GetNode("a>0>c>0");
            Assert.AreEqual("v", c["@k"]);
            Assert.AreEqual(true, c["@flag"]);
            StringAssert.Contains("<raw>", (string)a[MpXmlNode.TextKey]);
            Assert.IsNull(root.GetNode("a"));
            Assert.IsNotNull(root.GetNodeList("a"));

            var list = new MpXmlNodeList();
            Assert.AreEqual(1, list.Push(new MpXmlNode()));
            Assert.IsNotNull(list.Pop());
        }

        [Test]
        public void DocumentTypeDeclarationsAreRefused()
        {
            Assert.Throws<MpError>(() => Parse("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"));
            Assert.Throws<MpError>(() => Parse("<x><!ENTITY e \"v\"></x>"));
        }

        static string Write(string xml)
        {
            string path = Path.GetTempFileName();
            File.WriteAllText(path, xml);
            return path;
        }

        const string Required = "<ip>10.0.0.2</ip><port> 9339 </port><udpIp>10.0.0.3</udpIp><udpPort>9340</udpPort><zone>lobby</zone>";

        // Seeded mutations of a valid file: the loader never throws and always
        // reports exactly one outcome.
        [Test]
        public void MutatedFilesEndInOneOutcome()
        {
            string valid = "<?xml version=\"1.0\"?><MpConfig a=\"1\">" + Required + "<debug>true</debug><![CDATA[x]]><!-- c --></MpConfig>";
            const string alphabet = "<>/?!-=\"' ]a[~";
            var random = new System.Random(26);
            var client = new MpClient();
            client.Logger.EnableConsoleTrace = false;
            string path = Path.GetTempFileName();
            var stdout = System.Console.Out;
            System.Console.SetOut(TextWriter.Null);
            try
            {
                for (int round = 0; round < 1000; ++round)
                {
                    var text = new System.Text.StringBuilder(valid);
                    for (int edits = random.Next(1, 6); edits > 0; --edits)
                    {
                        int at = random.Next(text.Length + 1);
                        switch (random.Next(3))
                        {
                            case 0: text.Insert(at, alphabet[random.Next(alphabet.Length)]); break;
                            case 1: if (at < text.Length) text.Remove(at, 1); break;
                            default: text.Length = System.Math.Min(at, text.Length); break;
                        }
                    }
                    File.WriteAllText(path, text.ToString());
                    var loader = new MpConfigLoader(client);
                    int outcomes = 0;
                    loader.AddEventListener(MpEvent.CONFIG_LOAD_SUCCESS, e => ++outcomes);
                    loader.AddEventListener(MpEvent.CONFIG_LOAD_FAILURE, e => ++outcomes);
                    loader.LoadConfig(path);
                    Assert.AreEqual(1, outcomes, text.ToString());
                }
            }
            finally
            {
                System.Console.SetOut(stdout);
                File.Delete(path);
                client.Destroy();
            }
        }

        [Test]
        public void LoaderDefaultsOptionalsAndFailures()
        {
            var cases = new[]
            {
                new { Xml = "<MpConfig>" + Required + "</MpConfig>", Ok = true, Debug = false, Tunnel = true, Http = 8080, Rate = 750 },
                new { Xml = "<MpConfig>" + Required + "<debug>TRUE</debug><useHttpTunnel>no</useHttpTunnel><httpPort></httpPort><httpPollSpeed>300</httpPollSpeed></MpConfig>",
                      Ok = true, Debug = true, Tunnel = false, Http = 8080, Rate = 300 },
                new { Xml = "<MpConfig>" + Required + "<httpPort>eighty</httpPort></MpConfig>", Ok = false, Debug = false, Tunnel = true, Http = 0, Rate = 0 },
                new { Xml = "<Other/>", Ok = false, Debug = false, Tunnel = true, Http = 0, Rate = 0 },
                new { Xml = "<!DOCTYPE MpConfig><MpConfig>" + Required + "</MpConfig>", Ok = false, Debug = false, Tunnel = true, Http = 0, Rate = 0 },
            };
            foreach (var c in cases)
            {
                var client = new MpClient();
                client.Logger.EnableConsoleTrace = false;
                var log = new EventLog(client, MpEvent.CONFIG_LOAD_SUCCESS, MpEvent.CONFIG_LOAD_FAILURE);
                string path = Write(c.Xml);
                client.LoadConfigFile(path, false);
                File.Delete(path);
                client.DrainEventQueue();
                Assert.AreEqual(c.Ok ? MpEvent.CONFIG_LOAD_SUCCESS : MpEvent.CONFIG_LOAD_FAILURE, log.Types[0], c.Xml);
                if (c.Ok)
                {
                    var data = (MpConfigData)((Hashtable)log.Events[0].Params)[MpClient.ConfigKey];
                    Assert.AreSame(data, client.Config);
                    Assert.That(data.Host == "10.0.0.2" && data.Port == 9339 && data.UdpHost == "10.0.0.3" && data.UdpPort == 9340 && data.Zone == "lobby");
                    Assert.AreEqual(c.Debug, client.Debug);
                    Assert.AreEqual(c.Tunnel, client.UseHttpTunnel);
                    Assert.AreEqual(c.Http, data.HttpPort);
                    Assert.AreEqual(c.Rate, client.TunnelPollingRate);
                }
                else
                    Assert.IsNull(client.Config);
                client.Destroy();
            }

            var missing = new MpClient();
            missing.Logger.EnableConsoleTrace = false;
            var failed = new EventLog(missing, MpEvent.CONFIG_LOAD_FAILURE);
            missing.LoadConfigFile("/nonexistent/mp-config.xml", false);
            missing.DrainEventQueue();
            Assert.AreEqual(1, failed.Events.Count);
            missing.Destroy();
        }
    }
}
