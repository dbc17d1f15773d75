// Keeps a choice across sessions in the engine's preferences: the item of a
// drop-down list or the state of a switch on the same object (saved on each
// change), or else which switch among the object's descendants is on (saved
// on disable by the member's name).
using System;
using NorvaEngine;

public class UIPersistentChoice : MonoBehaviour
{
    public string prefsKey;
    [NonSerialized] UIDropDownList list;
    [NonSerialized] UISwitch toggle;
    [NonSerialized] UIHookCallback saveSelection;
    [NonSerialized] UIHookCallback saveState;

    public string GetKey() { return string.IsNullOrEmpty(prefsKey) ? UIInteractionTexts.ChoiceKeyPrefix + name : prefsKey; }

    void Awake()
    {
        list = GetComponent<UIDropDownList>();
        toggle = GetComponent<UISwitch>();
        saveSelection = SaveSelection;
        saveState = SaveState;
    }

    public void SaveSelection()
    {
        if (UIDropDownList.current != null)
            PlayerPrefs.SetString(GetKey(), UIDropDownList.current.GetValue());
    }

    public void SaveState()
    {
        if (UISwitch.current != null)
            PlayerPrefs.SetInt(GetKey(), UISwitch.current.GetValue() ? 1 : 0);
    }

    void OnEnable()
    {
        if (list != null)
            UIEventHook.Add(list.onChange, saveSelection);
        if (toggle != null)
            UIEventHook.Add(toggle.onChange, saveState);
        if (list != null)
        {
            string stored = PlayerPrefs.GetString(GetKey());
            if (!string.IsNullOrEmpty(stored))
                list.SetValue(stored);
            return;
        }
        if (toggle != null)
        {
            toggle.SetValue(PlayerPrefs.GetInt(GetKey(), 1) != 0);
            return;
        }
        string chosen = PlayerPrefs.GetString(GetKey());
        UISwitch[] members = GetComponentsInChildren<UISwitch>(true);
        for (int i = 0; i < members.Length; ++i)
            members[i].SetValue(members[i].name == chosen);
    }

    // A group with none on stores nothing: the previous choice stays.
    void OnDisable()
    {
        if (list != null)
            UIEventHook.Remove(list.onChange, saveSelection);
        if (toggle != null)
            UIEventHook.Remove(toggle.onChange, saveState);
        if (list != null || toggle != null)
            return;
        UISwitch[] members = GetComponentsInChildren<UISwitch>(true);
        for (int i = 0; i < members.Length; ++i)
        {
            if (members[i].GetValue())
            {
                PlayerPrefs.SetString(GetKey(), members[i].name);
                return;
            }
        }
    }
}
