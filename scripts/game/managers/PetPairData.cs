// Two pets paired for a feature, in its least form: the pets and the pairing's
// state code.
public class PetPairData
{
    public PetData first;
    public PetData second;
    public int stateCode;

    public bool IsSameGender() { return first != null && second != null && first.gender == second.gender; }

    public PetData GetSecondPet() { return second; }
}
