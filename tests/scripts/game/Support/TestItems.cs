// Items the bag keeps must be configured: fixtures configure the plain ids their
// replies name (category 0, kind 0, no pages).
namespace NorvaEngine.Tests
{
    public static class TestItems
    {
        public static void Configure(params string[] ids)
        {
            foreach (string id in ids)
                if (!ItemConfigManager.Instance.HasItemConfig(id))
                    ItemConfigManager.Instance.Put(new StdItem { id = id, modelName = id });
        }
    }
}
