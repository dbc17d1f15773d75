// The game's build-time settings: fixed defaults, filled from the configuration
// XML by ConfigHolder.LoadFromXml and completed by the start-up component.
using System.Collections.Generic;
using NorvaEngine;

public class AppConfig
{
    public Dictionary<string, string> extraValues;
    public string setting0;
    public string setting1;
    public string contentFolder;
    public string resourceDir;
    public string setting4;
    public string setting5;
    public string setting6;
    public string setting7;
    public string setting15;
    public string pricePrefix;
    public string setting9;
    public string contentSubFolder;
    public string setting13;
    public string versionText;
    public string setting11;
    public string setting12;
    public string setting17;
    public string channel;
    public string setting22;
    public string setting23;
    public string reserved1;
    public string setting24;
    public string setting25;
    public string reserved2;
    public string startupText1;
    public string startupText2;
    public Transform rootTransform;
    public int setting8;
    public int contentSubFolderNumber;
    public int systemLanguage;
    public int resourceVersion;
    public int versionNumber;
    public int configNumber;
    public int setting19;

    public AppConfig()
    {
        extraValues = new Dictionary<string, string>();
        setting15 = "";
        pricePrefix = "";
        contentSubFolderNumber = 1;
        systemLanguage = 6;
        setting19 = 60;
    }

    public void SetExtra(string name, string value) { extraValues[name] = value; }

    public string GetExtra(string name)
    {
        string value;
        return extraValues.TryGetValue(name, out value) ? value : null;
    }
}
