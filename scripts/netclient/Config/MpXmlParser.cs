// A small forgiving XML reader for the configuration file: one left-to-right
// scan, no entity decoding. Document type declarations are refused, so no
// entity of any kind can be declared or fetched.
using System.Text;
using Mpx.Exceptions;

namespace Mpx.Config
{
    public class MpXmlParser
    {
        const char OpenTag = '<', CloseTag = '>', Space = ' ', DoubleQuote = '"', SingleQuote = '\'', Slash = '/',
            QuestionMark = '?', EqualsSign = '=', Exclamation = '!', Dash = '-', SquareClose = ']', Outside = '~';
        const string CDataOpener = "<![CDATA[";
        const string CommentOpener = "<!--";
        const string DeclarationRefused = "XML declarations (DTD, ENTITY) are not accepted";

        public MpXmlNode Parse(string xml)
        {
            bool inMeta = false, inComment = false, inCData = false, inElement = false;
            bool collectingName = false, collectingAttrName = false, collectingAttrValue = false, quoted = false;
            var root = new MpXmlNode();
            root[MpXmlNode.TextKey] = "";
            MpXmlNode current = root;
            var parents = new MpXmlNodeList();
            var name = new StringBuilder();
            var text = new StringBuilder();
            var attrName = new StringBuilder();
            var attrValue = new StringBuilder();

            for (int i = 0; i < xml.Length; ++i)
            {
                char ch = xml[i];
                char prev = i > 0 ? xml[i - 1] : Outside;
                char next = i + 1 < xml.Length ? xml[i + 1] : Outside;
                char next2 = i + 2 < xml.Length ? xml[i + 2] : Outside;

                if (inMeta)
                {
                    if (ch == QuestionMark && next == CloseTag)
                    {
                        inMeta = false;
                        ++i;
                    }
                    continue;
                }
                if (!quoted && ch == OpenTag && next == QuestionMark)
                {
                    inMeta = true;
                    continue;
                }
                if (inComment)
                {
                    if (prev == Dash && ch == Dash && next == CloseTag)
                    {
                        inComment = false;
                        ++i;
                    }
                    continue;
                }
                if (!quoted && ch == OpenTag && next == Exclamation)
                {
                    if (string.CompareOrdinal(xml, i, CDataOpener, 0, CDataOpener.Length) == 0 && xml.Length - i > CDataOpener.Length)
                    {
                        inCData = true;
                        i += CDataOpener.Length - 1;
                    }
                    else if (string.CompareOrdinal(xml, i, CommentOpener, 0, CommentOpener.Length) == 0)
                        inComment = true;
                    else
                        throw new MpError(DeclarationRefused);
                    continue;
                }
                if (inCData)
                {
                    if (ch == SquareClose && next == SquareClose && next2 == CloseTag)
                    {
                        inCData = false;
                        i += 2;
                    }
                    else
                        text.Append(ch);
                    continue;
                }
                if (!inElement)
                {
                    if (ch == OpenTag)
                    {
                        inElement = true;
                        collectingName = true;
                    }
                    else
                        text.Append(ch);
                    continue;
                }
                if (collectingName)
                {
                    bool ended = ch == Space || ch == CloseTag;
                    if (!ended || name.Length == 0)
                    {
                        name.Append(ch);
                        continue;
                    }
                    collectingName = false;
                    current[MpXmlNode.TextKey] = (string)current[MpXmlNode.TextKey] + text;
                    text.Clear();
                    string elementName = name.ToString();
                    name.Clear();
                    if (elementName[0] == Slash)
                        current = parents.Pop();
                    else
                    {
                        var node = new MpXmlNode();
                        node[MpXmlNode.TextKey] = "";
                        node[MpXmlNode.NameKey] = elementName;
                        var siblings = current[elementName] as MpXmlNodeList;
                        if (siblings == null)
                        {
                            siblings = new MpXmlNodeList();
                            current[elementName] = siblings;
                        }
                        siblings.Push(node);
                        parents.Push(current);
                        current = node;
                    }
                    if (ch == CloseTag)
                        inElement = false;
                    continue;
                }
                if (!quoted && ch == Slash && next == CloseTag)
                {
                    StoreAttribute(current, attrName, attrValue, true);
                    current = parents.Pop();
                    collectingAttrName = collectingAttrValue = false;
                    inElement = false;
                    ++i;
                    continue;
                }
                if (!quoted && ch == CloseTag)
                {
                    StoreAttribute(current, attrName, attrValue, false);
                    collectingAttrName = collectingAttrValue = false;
                    inElement = false;
                    continue;
                }
                if (collectingAttrName)
                {
                    if (ch == Space || ch == EqualsSign)
                    {
                        collectingAttrName = false;
                        collectingAttrValue = true;
                    }
                    else
                        attrName.Append(ch);
                    continue;
                }
                if (collectingAttrValue)
                {
                    if (ch == DoubleQuote || ch == SingleQuote)
                    {
                        if (quoted)
                        {
                            StoreAttribute(current, attrName, attrValue, false);
                            collectingAttrValue = false;
                        }
                        quoted = !quoted;
                    }
                    else if (quoted)
                        attrValue.Append(ch);
                    else if (ch == Space)
                    {
                        StoreAttribute(current, attrName, attrValue, false);
                        collectingAttrValue = false;
                    }
                    continue;
                }
                if (ch != Space)
                {
                    collectingAttrName = true;
                    attrName.Append(ch);
                    attrValue.Clear();
                    quoted = false;
                }
            }
            return root;
        }

        // A pending attribute: its value, or true for a valueless one of a self-closing element.
        static void StoreAttribute(MpXmlNode node, StringBuilder attrName, StringBuilder attrValue, bool valuelessIsTrue)
        {
            if (attrName.Length > 0)
            {
                string key = MpXmlNode.AttributePrefix + attrName;
                if (valuelessIsTrue && attrValue.Length == 0)
                    node[key] = true;
                else
                    node[key] = attrValue.ToString();
            }
            attrName.Clear();
            attrValue.Clear();
        }
    }
}
