// An owned item: the configured item with its instance number, its owner, its
// dates and counts, the pet that wears it and where it is placed. Its key
// (item id, "_", instance number) is unique per instance.
using System;
using NorvaEngine;

public class BagItem : StdItem
{
    public ulong uniqueNumber;
    public string ownerIdText = "";
    public string key = "";
    public bool isOwn;
    public StdItem config;
    public uint durationDays;
    public int petId;
    public int previousPetId;
    public int stackState;
    public int useCount;
    public DateTime extraDate1;
    public DateTime extraDate2;
    public DateTime extraDate3;
    public DateTime extraDate4;
    public int extraValue1;
    public int extraValue2;
    public string infoText = "";
    public string decodedText = "";
    public string urlText = "";
    public float fillRatio;
    public DateTime date;
    public Vector3 position;
    public Vector3 rotation;
    public int placementState;
    public int count;

    public int Category { get { return config != null ? config.category : category; } }
    public int Kind { get { return config != null ? config.kind : kind; } }

    // 0 takes the item off and remembers who wore it.
    public void SetPetId(int value)
    {
        if (value == 0 && petId != 0)
            previousPetId = petId;
        petId = value;
    }

    public void SetCount(int value) { count = value; }
    public void SetPlacedScene(int value) { placementState = value; }
    public void SetFillRatio(float value) { fillRatio = value; }

    // A wearable can be worn while it runs; other items whenever they are held.
    public bool UpdateUsable() { return !IsExpired(); }

    public static string KeyOf(string itemId, ulong uid) { return itemId + BagManager.KeySeparator + uid; }

    // A repeated arrival brings the newer fields into the stored object.
    public void CopyFrom(BagItem source)
    {
        id = source.id;
        name = source.name;
        kind = source.kind;
        category = source.category;
        expiry = source.expiry;
        uniqueNumber = source.uniqueNumber;
        ownerIdText = source.ownerIdText;
        key = source.key;
        isOwn = source.isOwn;
        config = source.config;
        durationDays = source.durationDays;
        SetPetId(source.petId);
        stackState = source.stackState;
        useCount = source.useCount;
        extraDate1 = source.extraDate1;
        extraDate2 = source.extraDate2;
        extraDate3 = source.extraDate3;
        extraDate4 = source.extraDate4;
        extraValue1 = source.extraValue1;
        extraValue2 = source.extraValue2;
        infoText = source.infoText;
        decodedText = source.decodedText;
        urlText = source.urlText;
        fillRatio = source.fillRatio;
        placementState = source.placementState;
        count = source.count;
    }
}
