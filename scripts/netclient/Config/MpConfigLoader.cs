// Reads the client's connection settings from an XML file and reports the
// outcome as an event on its own dispatcher.
using System;
using System.Collections;
using System.Globalization;
using System.IO;
using Mpx.Controllers;
using Mpx.Core;
using Mpx.Logging;

namespace Mpx.Config
{
    public class MpConfigLoader : IMpLogOwner
    {
        public const string ConfigKey = "cfg";
        public const string MessageKey = "message";

        const string RootKey = "MpConfig";
        const string HostKey = "ip";
        const string PortKey = "port";
        const string UdpHostKey = "udpIp";
        const string UdpPortKey = "udpPort";
        const string ZoneKey = MpSystemController.ParamZone;
        const string DebugKey = "debug";
        const string TunnelKey = "useHttpTunnel";
        const string HttpPortKey = "httpPort";
        const string PollRateKey = "httpPollSpeed";
        const string TrueLiteral = "true";

        readonly MpClient owner;
        readonly MpEventDispatcher dispatcher;
        MpXmlParser parser;
        MpXmlNode xmlRoot;

        public MpConfigLoader(MpClient owner)
        {
            this.owner = owner;
            dispatcher = new MpEventDispatcher(this);
        }

        public MpEventDispatcher Dispatcher { get { return dispatcher; } }

        public void AddEventListener(string type, MpEventListener listener) { dispatcher.AddEventListener(type, listener); }
        public void DispatchEvent(BaseEvent evt) { dispatcher.DispatchEvent(evt); }

        public void LoadConfig(string filePath)
        {
            try
            {
                string text;
                using (var reader = new StreamReader(filePath))
                    text = reader.ReadToEnd();
                parser = new MpXmlParser();
                xmlRoot = parser.Parse(text);
            }
            catch (Exception e)
            {
                string message = "Failed to load config file: " + e.Message;
                Console.WriteLine(message);
                Fail(message);
                return;
            }
            ParseConfig();
        }

        void Fail(string message)
        {
            var parameters = new Hashtable();
            parameters[MessageKey] = message;
            dispatcher.DispatchEvent(new MpEvent(MpEvent.CONFIG_LOAD_FAILURE, parameters));
        }

        void ParseConfig()
        {
            var data = new MpConfigData();
            try
            {
                var config = (MpXmlNode)((MpXmlNodeList)xmlRoot[RootKey])[0];
                if (config[HostKey] == null) LogError("Required config node missing: ip");
                if (config[PortKey] == null) LogError("Required config node missing: port");
                if (config[UdpHostKey] == null) LogError("Required config node missing: udpIp");
                if (config[UdpPortKey] == null) LogError("Required config node missing: udpPort");
                if (config[ZoneKey] == null) LogError("Required config node missing: zone");
                data.Host = GetNodeText(config, HostKey);
                data.Port = Convert.ToInt32(GetNodeText(config, PortKey), CultureInfo.InvariantCulture);
                data.UdpHost = GetNodeText(config, UdpHostKey);
                data.UdpPort = Convert.ToInt32(GetNodeText(config, UdpPortKey), CultureInfo.InvariantCulture);
                data.Zone = GetNodeText(config, ZoneKey);
                if (config[DebugKey] != null)
                    data.Debug = GetNodeText(config, DebugKey).ToLowerInvariant() == TrueLiteral;
                if (config[TunnelKey] != null)
                    data.UseHttpTunnel = GetNodeText(config, TunnelKey).ToLowerInvariant() == TrueLiteral;
                if (config[HttpPortKey] != null && GetNodeText(config, HttpPortKey) != "")
                    data.HttpPort = Convert.ToInt32(GetNodeText(config, HttpPortKey), CultureInfo.InvariantCulture);
                if (config[PollRateKey] != null && GetNodeText(config, PollRateKey) != "")
                    data.HttpPollRate = Convert.ToInt32(GetNodeText(config, PollRateKey), CultureInfo.InvariantCulture);
            }
            catch (Exception e)
            {
                Fail("Error while parsing config file: " + e.Message + " > " + e.GetType().Name);
                return;
            }
            var parameters = new Hashtable();
            parameters[ConfigKey] = data;
            dispatcher.DispatchEvent(new MpEvent(MpEvent.CONFIG_LOAD_SUCCESS, parameters));
        }

        void LogError(string text) { owner.Logger.Error(text); }

        static string GetNodeText(MpXmlNode node, string key)
        {
            var list = node[key] as MpXmlNodeList;
            if (list == null)
                return null;
            return (string)((MpXmlNode)list[0])[MpXmlNode.TextKey];
        }
    }
}
