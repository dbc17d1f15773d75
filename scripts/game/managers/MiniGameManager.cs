// The mini-game manager in its least form: the best score of the session, which
// pets are busy in a game, and the world replies about sessions it was handed.
using System.Collections.Generic;

public class MiniGameManager : ReplyLedger
{
    public float BestScore;
    public readonly Dictionary<int, bool> PetBusy = new Dictionary<int, bool>();

    public MiniGameManager() : base("mini-game sessions") { }

    public static MiniGameManager Instance { get { return ManagerSingleton<MiniGameManager>.Instance; } }

    public void ApplyWorldA(ParamObject p) { Keep("world a", p); }
    public void ApplyWorldB(ParamObject p) { Keep("world b", p); }

    public void SetPetBusy(int petId, bool busy)
    {
        lock (PetBusy)
            PetBusy[petId] = busy;
    }

    public override void Clear()
    {
        base.Clear();
        lock (PetBusy)
            PetBusy.Clear();
    }
}
