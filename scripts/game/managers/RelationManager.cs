// The own user's relation lists in their least form: the related user ids.
using System.Collections.Generic;

public class RelationManager
{
    static RelationManager instance;

    public readonly List<int> RelationIds = new List<int>();

    public static RelationManager Instance
    {
        get
        {
            if (instance == null)
                instance = new RelationManager();
            return instance;
        }
    }
}
