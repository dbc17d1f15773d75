// Marks a public member that XmlUtil.BindAttributes fills from the XML attribute
// of the given name; IsKey marks the attribute whose value is the record's key.
using System;

[AttributeUsage(AttributeTargets.Field | AttributeTargets.Property, AllowMultiple = true)]
public class XmlFieldAttribute : Attribute
{
    public string Name { get; set; }
    public bool IsKey { get; set; }
}
