// One element of the XML tree: its text, its name, its attributes and, under
// each child name, the list of children with that name.
using System.Collections;

namespace Mpx.Config
{
    public class MpXmlNode : Hashtable
    {
        public const string TextKey = "_text";
        public const string NameKey = "_name";
        public const string AttributePrefix = "@";
        const char PathSeparator = '>';

        public object GetObject(string path)
        {
            string[] segments = path.Split(PathSeparator);
            MpXmlNode node = this;
            object last = null;
            for (int i = 0; i < segments.Length; ++i)
            {
                last = node[segments[i]];
                var list = last as MpXmlNodeList;
                if (list == null)
                    return last;
                if (++i >= segments.Length)
                    return list;
                node = (MpXmlNode)list[int.Parse(segments[i], System.Globalization.CultureInfo.InvariantCulture)];
                last = node;
            }
            return last;
        }

        public MpXmlNodeList GetNodeList(string path) { return GetObject(path) as MpXmlNodeList; }
        public MpXmlNode GetNode(string path) { return GetObject(path) as MpXmlNode; }
        public string GetValue(string path) { return GetObject(path) as string; }
    }
}
