// Launching and retiring tweens: the registry holds the argument table of every
// launched tween, newest first, until the tween is retired or destroyed.
using System.Collections;
using NorvaEngine;

public partial class Tween
{
    // 61 characters: the id draws indices 0..59, so the last is never chosen.
    const string IdAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";
    const int IdLength = 15;

    public static void Spawn(GameObject target, Hashtable args)
    {
        if (!args.Contains("tweenid"))
            args["tweenid"] = NewTweenId();
        if (!args.Contains("owner"))
            args["owner"] = target;
        Registry.Insert(0, args);
        target.AddComponent("Tween");
    }

    public static string NewTweenId()
    {
        char[] id = new char[IdLength];
        for (int i = 0; i < IdLength; i++)
            id[i] = IdAlphabet[(int)Mathf.Floor((float)Random.Range(0, 60))];
        return new string(id);
    }

    public void Retire()
    {
        for (int i = 0; i < Registry.Count; i++)
        {
            if ((string)((Hashtable)Registry[i])["tweenid"] == tweenId)
            {
                Registry.RemoveAt(i);
                break;
            }
        }
        Destroy(this);
    }
}
