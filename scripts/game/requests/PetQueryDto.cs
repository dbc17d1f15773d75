// A pet-information request for one pet: the reply's pet lands in it.
public class PetQueryDto : BaseDto
{
    public PetData pet;
}
