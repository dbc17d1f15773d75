// A request for the scene's item list; the reply's items land in it.
using System.Collections.Generic;

public class SceneListDto : BaseDto
{
    public List<SceneItem> Items;
}
