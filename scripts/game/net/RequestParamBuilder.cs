// Builds the parameter object of a server request: the module and action names
// first, then the caller's keys and values in order.
public static class RequestParamBuilder
{
    public static ParamObject BuildParamObject(string moduleName, string actionName, params object[] pairs)
    {
        return BuildParamObject(null, moduleName, actionName, pairs);
    }

    // An array of odd length puts the pairs before its last key and then fails
    // with an index-out-of-range failure.
    public static ParamObject BuildParamObject(ParamObject target, string moduleName, string actionName, params object[] pairs)
    {
        ParamObject built = target ?? new ParamObject();
        built.Put(GameProtocolTable.ModuleKey, moduleName);
        built.Put(GameProtocolTable.ActionKey, actionName);
        for (int i = 0; i < pairs.Length; i += 2)
            built.Put(pairs[i], pairs[i + 1]);
        return built;
    }
}
