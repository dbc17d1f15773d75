// Two pets paired for a feature, in its least form.
public class PetPairData
{
    public PetData first;
    public PetData second;

    public PetData GetSecondPet() { return second; }
}
