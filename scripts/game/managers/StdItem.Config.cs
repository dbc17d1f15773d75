// What the item configuration fills in an item: its code (category in bits
// 28-30, kind in bits 20-27), its names, the bag pages it shows on and the
// category's own values.
using System.Collections.Generic;
using NorvaEngine;

public class IntPair
{
    public int First;
    public int Second;

    public IntPair(int first, int second)
    {
        First = first;
        Second = second;
    }
}

public partial class StdItem
{
    public int code = -1;
    public int category;
    public string pictureName;
    public string iconName;
    public string modelName;
    public List<IntPair> kindRefs;
    public IntPair singlePair;
    public string category7Text;
    public string paramText;
    public string[] paramList = NoTexts;
    public string[] category1Names;
    public ItemExtraInfo[] extras;
    public string category6Text;
    public int countMode;
    public int stackSize;
    public bool optionFlag;
    public int param5;
    public int param6;
    public int param7;
    public int timeLimit;
    public int category2First;
    public int category2Second;
    public int category2Value;
    // Shared until the loader gives an entry values of its own.
    public int[] category1Values = NoValues;
    public bool category4Flag;
    public int useLimit = -1;
    public bool category4Switch;
    public int category4Number;
    public byte category4Byte;
    public float heightOffset;
    public Vector3 offsetA;
    public Vector3 offsetB;
    public int kind27ValueA;
    public int kind27ValueB;
    public float iconScale = 1f;
    public float kind27FactorA = 1f;
    public float kind27FactorB = 1f;
    public int linkSecond;
    public int linkFirst;
    public bool linkFlag1;
    public bool linkFlag2;
    public int category6Value;
    public float ratio;
    // Where the shop sells the item (tab, sub-tab), the distributions it is sold
    // in, and the threshold index and level a buyer needs.
    public IntPair shopPlacement;
    public string distributionTags = "";
    public int minThresholdIndex;
    public int minThresholdLevel;

    static readonly string[] NoTexts = new string[0];
    static readonly int[] NoValues = new int[4];

    public static int CategoryOf(int code) { return (code >> 28) & 7; }
    public static int KindOf(int code) { return (code >> 20) & 0xFF; }

    // The code decides the category and kind at once.
    public void SetCode(int value)
    {
        code = value;
        category = CategoryOf(value);
        kind = KindOf(value);
    }
}
