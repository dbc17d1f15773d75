// Owns the one configuration record and fills it from the configuration XML: one
// element per setting, named by its key, with the value in one attribute.
using System.Collections.Generic;
using System.Xml;

public class ConfigHolder
{
    static ConfigHolder instance;
    static Dictionary<string, int> keyTable;
    static Dictionary<string, int> codeTable;

    static readonly string[] Keys = {
        GameProtocolTable.ConfigKey0, GameProtocolTable.ConfigKey1, GameProtocolTable.ConfigKey2, GameProtocolTable.ConfigKey3,
        GameProtocolTable.ConfigKey4, GameProtocolTable.ConfigKey5, GameProtocolTable.ConfigKey6, GameProtocolTable.ConfigKey7,
        GameProtocolTable.ConfigKey8, GameProtocolTable.ConfigKey9, GameProtocolTable.ConfigKey10, GameProtocolTable.ConfigKey11,
        GameProtocolTable.ConfigKey12, GameProtocolTable.ConfigKey13, GameProtocolTable.ConfigKey14, GameProtocolTable.ConfigKey15,
        GameProtocolTable.ConfigKey16, GameProtocolTable.ConfigKey17, GameProtocolTable.ConfigKey18, GameProtocolTable.ConfigKey19,
        GameProtocolTable.ConfigKey20, GameProtocolTable.ConfigKey21, GameProtocolTable.ConfigKey22, GameProtocolTable.ConfigKey23,
        GameProtocolTable.ConfigKey24, GameProtocolTable.ConfigKey25,
    };
    static readonly string[] Codes = {
        GameProtocolTable.SubFolderCode0, GameProtocolTable.SubFolderCode1, GameProtocolTable.SubFolderCode2,
        GameProtocolTable.SubFolderCode3, GameProtocolTable.SubFolderCode4, GameProtocolTable.SubFolderCode5,
        GameProtocolTable.SubFolderCode6,
    };
    // The sub-folder number of each code, in code order (no code gives 6).
    static readonly int[] CodeNumbers = { 1, 3, 2, 4, 5, 7, 8 };

    AppConfig config;

    public ConfigHolder()
    {
        config = new AppConfig();
    }

    public static ConfigHolder Instance
    {
        get
        {
            if (instance == null)
                instance = new ConfigHolder();
            return instance;
        }
    }

    public AppConfig Config { get { return config; } }

    // A node that is not an element ends the load with a cast failure; the settings
    // read before it stay.
    public void LoadFromXml(string text)
    {
        if (config == null)
            config = new AppConfig();
        if (CommonUtil.IsNullOrEmpty(text))
            return;
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(text))
        {
            var element = (XmlElement)node;
            string key = element.Name;
            if (CommonUtil.IsNullOrEmpty(key) || !element.HasAttribute(GameProtocolTable.ConfigValueAttribute))
                continue;
            int number;
            string value = element.GetAttribute(GameProtocolTable.ConfigValueAttribute);
            if (KeyTable().TryGetValue(key, out number))
                Apply(number, value);
            else
                config.SetExtra(key, value); // the addresses of the game and upload servers, among others
        }
    }

    static Dictionary<string, int> KeyTable()
    {
        if (keyTable == null)
        {
            var table = new Dictionary<string, int>(Keys.Length);
            for (int i = 0; i < Keys.Length; i++)
                table[Keys[i]] = i;
            keyTable = table;
        }
        return keyTable;
    }

    static Dictionary<string, int> CodeTable()
    {
        if (codeTable == null)
        {
            var table = new Dictionary<string, int>(Codes.Length);
            for (int i = 0; i < Codes.Length; i++)
                table[Codes[i]] = i;
            codeTable = table;
        }
        return codeTable;
    }

    void Apply(int key, string value)
    {
        switch (key)
        {
            case 0: config.setting0 = value; break;
            case 1: config.setting1 = value; break;
            case 2: config.contentFolder = value; break;
            case 3: config.resourceDir = value; break;
            case 4: config.setting4 = value; break;
            case 5: config.setting5 = value; break;
            case 6: config.setting6 = value; break;
            case 7: config.setting7 = value; break;
            case 8:
                if (value.Length > 0)
                    config.setting8 = CommonUtil.ParseInt(value);
                break;
            case 9: config.setting9 = value; break;
            case 10: config.resourceVersion = CommonUtil.ParseInt(value); break;
            case 11: config.setting11 = value; break;
            case 12: config.setting12 = value; break;
            case 13: config.setting13 = value; break;
            case 14:
                config.contentSubFolder = value.ToLower();
                int code;
                if (config.contentSubFolder != null && CodeTable().TryGetValue(config.contentSubFolder, out code))
                    config.contentSubFolderNumber = CodeNumbers[code];
                break;
            case 15: config.setting15 = value; break;
            case 16: config.pricePrefix = value; break;
            case 17: config.setting17 = value; break;
            case 18: config.channel = value; break;
            case 19: config.setting19 = CommonUtil.ParseInt(value); break;
            case 20:
                config.versionText = value;
                config.versionNumber = CommonUtil.ParseInt(value.Replace(GameProtocolTable.VersionSeparator, ""));
                break;
            case 21: config.configNumber = CommonUtil.ParseHexInt(value); break;
            case 22: config.setting22 = value; break;
            case 23: config.setting23 = value; break;
            case 24: config.setting24 = value; break;
            case 25: config.setting25 = value; break;
        }
    }
}
