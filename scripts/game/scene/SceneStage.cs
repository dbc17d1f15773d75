// The scene stage in its least form: the one open stage, which shows an item group
// again when its item went back to the bag.
using System.Collections.Generic;

public class SceneStage
{
    public static SceneStage Instance;

    public readonly List<BagItemGroup> shownGroups = new List<BagItemGroup>();

    public void ShowGroup(BagItemGroup group)
    {
        LogUtil.Log("stage shows group ", group.name);
        shownGroups.Add(group);
    }
}
