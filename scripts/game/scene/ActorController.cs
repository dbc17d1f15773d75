// An actor on the scene in its least form: the data record it carries.
public class ActorController
{
    public ActorData data;

    public ActorData GetData() { return data; }
}
