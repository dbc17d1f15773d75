// The keyed value container of every request, reply, native command and local
// store. One write fills three forms at once: the caller's table, the socket
// form (a multiplayer data object) and, when asked for, the engine's form for
// HTTP posts. A reply's answer lands on the result side.
using System.Collections;
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Util;
using NorvaEngine;

public class ParamObject
{
    const string ParamsLabel = "params: ";
    const string ResultLabel = " result: ";

    WebForm form;
    Hashtable parameters;
    ArrayList paramList;
    ArrayList resultList;
    Hashtable result;
    Dictionary<string, string> valueTexts;
    readonly MpDataObject dataObject;
    bool isList;

    public ParamObject() : this(true) { }

    public ParamObject(bool withForm)
    {
        if (withForm)
            form = new WebForm();
        parameters = new Hashtable();
        valueTexts = new Dictionary<string, string>();
        isList = false;
        result = new Hashtable();
        dataObject = new MpDataObject();
    }

    public Hashtable Params { get { return parameters; } set { parameters = value; } }
    public Hashtable Result { get { return result; } set { result = value; } }
    public ArrayList ParamList { get { return paramList; } set { paramList = value; } }
    public ArrayList ResultList { get { return resultList; } set { resultList = value; } }
    public bool IsList { get { return isList; } }
    public WebForm Form { get { return form; } }
    public IDictionary<string, string> ValueTexts { get { return valueTexts; } }
    public MpDataObject DataObject { get { return dataObject; } }
    // On replies that came over the socket: the reply's own data object.
    public MpDataObject ReplyObject { get; set; }
    // JSON text that did not parse.
    public string RawText { get; private set; }

    public byte[] GetFormData() { return form != null ? form.data : null; }

    // The text a value travels as: booleans as one digit, null as the empty text.
    static string ValueText(object value)
    {
        if (value is bool)
            return (bool)value ? GameProtocolTable.TrueText : GameProtocolTable.FalseText;
        return value == null ? "" : value.ToString();
    }

    public void Put(object key, object value) { Put(key, value, true); }

    // strictLists: a list that is not all boxed integers fails the write on the
    // socket form; otherwise such a list takes the socket form of any other value.
    void Put(object key, object value, bool strictLists)
    {
        string keyText = key.ToString();
        string text = ValueText(value);
        if (form != null)
            form.AddField(keyText, text);
        parameters[key] = value;
        valueTexts[keyText] = text;
        var list = value as ArrayList;
        if (list != null && (strictLists || IsIntegerList(list)))
        {
            // Only integer lists keep a typed form on the socket.
            var array = new MpDataArray();
            foreach (object element in list)
                array.AddInt((int)element);
            dataObject.PutMpArray(keyText, array);
        }
        else
        {
            dataObject.PutUtfString(keyText, text);
        }
    }

    static bool IsIntegerList(ArrayList list)
    {
        foreach (object element in list)
            if (!(element is int))
                return false;
        return true;
    }

    public void PutBytes(object key, byte[] bytes) { PutBytes(key, bytes, null, null); }
    public void PutBytes(object key, byte[] bytes, string fileName) { PutBytes(key, bytes, fileName, null); }

    public void PutBytes(object key, byte[] bytes, string fileName, string mimeType)
    {
        string keyText = key.ToString();
        if (form != null)
        {
            if (fileName == null)
                form.AddBinaryData(keyText, bytes);
            else if (mimeType == null)
                form.AddBinaryData(keyText, bytes, fileName);
            else
                form.AddBinaryData(keyText, bytes, fileName, mimeType);
        }
        parameters[key] = bytes;
        dataObject.PutByteArray(keyText, new ByteArray(bytes));
    }

    public void SetParam(object key, object value) { parameters[key] = value; }
    public void SetResult(object key, object value) { result[key] = value; }

    // The parameter table only: the socket form, the texts and the form keep the key.
    public void RemoveParam(object key)
    {
        string keyText = key.ToString();
        if (parameters.Contains(keyText))
            parameters.Remove(keyText);
    }

    public void CopyParamsToResult()
    {
        foreach (DictionaryEntry entry in parameters)
            SetResult(entry.Key, entry.Value);
    }

    public void CopyParamsToResult(object ignored) { CopyParamsToResult(); }

    // Decoded replies and store files hold their numbers as texts: a list of them is
    // copied without the typed socket form rather than failing the copy.
    public void CopyResultToParams()
    {
        if (result == null)
            return;
        foreach (DictionaryEntry entry in result)
            Put(entry.Key, entry.Value, false);
    }

    public void Clear()
    {
        parameters.Clear();
        if (result != null)
            result.Clear();
    }

    // Ends the object's use: it must not be written afterwards.
    public void Release()
    {
        valueTexts = null;
        parameters = null;
        result = null;
        resultList = null;
        form = null;
    }

    // Reading.

    public T GetParam<T>(object key) { return CommonUtil.GetValue<T>(parameters, key); }
    public T GetParam<T>(object key, T defaultValue) { return CommonUtil.GetValue(parameters, key, defaultValue); }
    public T GetResult<T>(object key) { return CommonUtil.GetValue<T>(result, key); }
    public T GetResult<T>(object key, T defaultValue) { return CommonUtil.GetValue(result, key, defaultValue); }
    public int GetInt(object key) { return CommonUtil.GetValue(parameters, key, 0); }
    public long GetLong(object key) { return CommonUtil.GetValue(parameters, key, 0L); }
    public string GetResultValue(object key) { return GetResult<string>(key); }

    public string GetResultBase64(object key)
    {
        string text = GetResult<string>(key);
        return CommonUtil.IsNullOrEmpty(text) ? text : CommonUtil.DecodeBase64(text);
    }

    public object GetParamObject(object key) { return parameters.Contains(key) ? parameters[key] : null; }
    public object GetResultObject(object key) { return result != null && result.Contains(key) ? result[key] : null; }
    public bool HasParam(object key) { return parameters.Contains(key); }
    public bool HasResult(object key) { return result != null && result.Contains(key); }
    public bool HasParamValue(object value) { return parameters.ContainsValue(value); }
    public bool HasResultValue(object value) { return result != null && result.ContainsValue(value); }

    // Server objects and JSON.

    public void LoadParams(IMpDataObject data)
    {
        if (parameters == null)
            parameters = new Hashtable();
        JsonUtil.MpObjectToTable(parameters, data);
    }

    public void LoadResult(IMpDataObject data)
    {
        result = new Hashtable();
        JsonUtil.MpObjectToTable(result, data);
    }

    // Text that is not JSON is kept in RawText and leaves the result side as it was.
    public ParamObject ReadResultJson(string text)
    {
        object value = JsonUtil.Decode(text);
        if (value == null)
        {
            RawText = text;
            return this;
        }
        var list = value as ArrayList;
        if (list != null)
        {
            resultList = list;
            isList = true;
        }
        else
        {
            result = value as Hashtable;
        }
        return this;
    }

    public ParamObject ReadParamsJson(string text)
    {
        object value = JsonUtil.Decode(text);
        if (value == null)
            return null;
        var list = value as ArrayList;
        if (list != null)
        {
            paramList = list;
            isList = true;
        }
        else if (value is Hashtable)
        {
            // A top-level number, text or boolean leaves the table as it was: it is never null.
            parameters = (Hashtable)value;
        }
        return this;
    }

    public static ParamObject Parse(string text, bool withForm) { return new ParamObject(withForm).ReadResultJson(text); }
    public static ParamObject FromJson(string text) { return Parse(text, true); }

    public static ParamObject ParseToParams(string text, bool withForm)
    {
        ParamObject parsed = Parse(text, withForm);
        parsed.CopyResultToParams();
        return parsed;
    }

    public static ParamObject FromJsonToParams(string text) { return ParseToParams(text, true); }

    public string ParamsToJson() { return JsonUtil.ToJson(parameters); }
    public string ParamsJson { get { return ParamsToJson(); } }
    public string ResultToJson() { return JsonUtil.ToJson(result); }
    public static string ToJson(object value) { return JsonUtil.ToJson(value); }

    // Only debug builds spell the object out, with secret values masked.
    public override string ToString()
    {
        if (!LogUtil.isDebugBuild)
            return "";
        return SecretMask.Apply(ParamsLabel + ParamsToJson() + ResultLabel + ResultToJson());
    }
}
