// The pet service's reply side: the pets of a reply's pet table, attached to the
// user they were asked for.
using System.Collections;

public partial class PetService
{
    public void ApplyOwnPets(ParamObject p, UserData user)
    {
        var table = p == null ? null : p.GetResult<Hashtable>(GameProtocolTable.ReplyPetsKey);
        if (table == null || user == null)
            return;
        foreach (DictionaryEntry entry in table)
        {
            PetData pet = PetDataManager.Instance.ParsePet(entry.Value as Hashtable, true);
            if (pet != null)
                user.SetEntry(pet);
        }
    }
}
