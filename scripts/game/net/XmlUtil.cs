// Loading the game's XML tables and a few node helpers. Documents are read with
// DTDs prohibited and nothing resolved, so a table never reaches for another
// file or expands entities.
using System.Collections;
using System.IO;
using System.Reflection;
using System.Xml;
using NorvaEngine;

public static class XmlUtil
{
    const char ByteOrderMark = '\uFEFF';
    const string NullNode = "XmlUtil: SelectNodes on a null node";

    // The document's root element; malformed XML (a DTD included) raises the XML library's error.
    public static XmlElement LoadXml(string text)
    {
        if (text.Length > 0 && text[0] == ByteOrderMark)
            text = text.Substring(1);
        var document = new XmlDocument();
        document.XmlResolver = null;
        // The reader shares the document's name table, so names are not entered twice.
        using (var reader = new XmlTextReader(new StringReader(text), document.NameTable))
        {
            reader.DtdProcessing = DtdProcessing.Prohibit;
            reader.XmlResolver = null;
            document.Load(reader);
        }
        return document.DocumentElement;
    }

    public static XmlNodeList LoadXmlNodes(string text) { return LoadXml(text).ChildNodes; }

    public static XmlNodeList SelectNodes(XmlNode node, string path)
    {
        if (node == null)
        {
            Debug.Log(NullNode);
            return null;
        }
        return node.SelectNodes(path);
    }

    public static string GetAttributeText(XmlNode node, string name)
    {
        if (node == null || node.Attributes == null)
            return null;
        XmlAttribute attribute = node.Attributes[name];
        return attribute != null ? attribute.Value : null;
    }

    // Fills the target's public members marked with XmlFieldAttribute from the
    // node's attributes of the same names, as texts; key gets the text of the
    // attribute marked as the key.
    public static void BindAttributes(XmlNode node, object target, out string key)
    {
        key = null;
        if (node.Attributes == null)
            return;
        System.Type type = target.GetType();
        FieldInfo[] fields = type.GetFields(BindingFlags.Public | BindingFlags.Instance);
        PropertyInfo[] properties = type.GetProperties(BindingFlags.Public | BindingFlags.Instance);
        IEnumerator attributes = node.Attributes.GetEnumerator();
        try
        {
            while (attributes.MoveNext())
            {
                var attribute = (XmlAttribute)attributes.Current;
                foreach (FieldInfo field in fields)
                    foreach (XmlFieldAttribute mark in field.GetCustomAttributes(typeof(XmlFieldAttribute), true))
                        if (mark.Name == attribute.Name)
                        {
                            field.SetValue(target, attribute.Value);
                            if (mark.IsKey)
                                key = attribute.Value;
                        }
                foreach (PropertyInfo property in properties)
                    foreach (XmlFieldAttribute mark in property.GetCustomAttributes(typeof(XmlFieldAttribute), true))
                        if (mark.Name == attribute.Name)
                        {
                            property.SetValue(target, attribute.Value, null);
                            if (mark.IsKey)
                                key = attribute.Value;
                        }
            }
        }
        finally
        {
            var disposable = attributes as System.IDisposable;
            if (disposable != null)
                disposable.Dispose();
        }
    }
}
