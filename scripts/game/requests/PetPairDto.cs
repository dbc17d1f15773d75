// A pairing request: the pair it acts on and the partner pet it pairs with.
public class PetPairDto : BaseDto
{
    public PetPairData pair;
    public PetData partner;
}
