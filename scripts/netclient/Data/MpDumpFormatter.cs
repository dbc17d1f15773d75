// Diagnostic texts: the one-line dump of a data container, its indented form and
// the hex dump of a byte buffer.
using System;
using System.Collections;
using System.Globalization;
using System.Text;
using Mpx.Exceptions;
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public static class MpDumpFormatter
    {
        public static readonly char IndentOpen = '{';
        public static readonly char IndentClose = '}';
        public static readonly char Divider = ';';
        public static readonly char NewLine = '\n';
        public static readonly char Tab = '\t';
        public static readonly char Dot = '.';
        public static readonly int HexBytesPerLine = 16;
        public static readonly int MaxDumpLength = 1024;

        const string LabelOpen = "(";
        const string ObjectLabelClose = ")";
        const string ArrayLabelClose = ") ";
        const string Separator = " ";
        const string KeyValueSeparator = ": ";
        const string BracketOpen = "[";
        const string BracketClose = "]";
        const string NoValue = "NULL";
        const string HexPadding = "0";
        const string HexFiller = "   ";

        public static string ObjectDump(IMpDataObject obj)
        {
            var text = new StringBuilder();
            text.Append(IndentOpen);
            foreach (string key in obj.GetKeys())
            {
                MpDataWrapper wrapper = obj.GetData(key);
                text.Append(LabelOpen).Append(TypeName(wrapper.Type)).Append(ObjectLabelClose);
                text.Append(Separator).Append(key).Append(KeyValueSeparator);
                AppendValue(text, wrapper, false);
                text.Append(Divider);
            }
            return Close(text, obj.Size() > 0);
        }

        public static string ArrayDump(IMpDataArray array)
        {
            var text = new StringBuilder();
            text.Append(IndentOpen);
            for (int i = 0; i < array.Size(); ++i)
            {
                MpDataWrapper wrapper = array.GetWrappedElementAt(i);
                text.Append(LabelOpen).Append(TypeName(wrapper.Type)).Append(ArrayLabelClose);
                AppendValue(text, wrapper, true);
                text.Append(Divider);
            }
            return Close(text, array.Size() > 0);
        }

        static string Close(StringBuilder text, bool dropDivider)
        {
            if (dropDivider)
                text.Length -= 1;
            text.Append(IndentClose);
            return text.ToString();
        }

        static string TypeName(int code)
        {
            return Enum.IsDefined(typeof(MpDataType), code)
                ? ((MpDataType)code).ToString().ToLowerInvariant()
                : code.ToString(CultureInfo.InvariantCulture);
        }

        static void AppendValue(StringBuilder text, MpDataWrapper wrapper, bool inArray)
        {
            int code = wrapper.Type;
            if (code == (int)MpDataType.MpObject && wrapper.Data is IMpDataObject)
                text.Append(ObjectDump((IMpDataObject)wrapper.Data));
            else if (code == (int)MpDataType.MpArray && wrapper.Data is IMpDataArray)
                text.Append(ArrayDump((IMpDataArray)wrapper.Data));
            else if (code >= 9 && code <= 16)
                text.Append(BracketOpen).Append(ValueText(wrapper.Data)).Append(BracketClose);
            else if (code == 0)
            {
                if (inArray)
                    text.Append(NoValue);
            }
            else
                text.Append(ValueText(wrapper.Data));
        }

        // Default text form of a value: invariant numbers, arrays as their elements.
        static string ValueText(object value)
        {
            if (value == null)
                return "";
            var array = value as Array;
            if (array != null)
            {
                var parts = new string[array.Length];
                int i = 0;
                foreach (object element in array)
                    parts[i++] = ValueText(element);
                return string.Join(",", parts);
            }
            var formattable = value as IFormattable;
            if (formattable != null)
                return formattable.ToString(value is float || value is double ? "R" : null, CultureInfo.InvariantCulture);
            return value.ToString();
        }

        public static string PrettyPrint(string text)
        {
            var output = new StringBuilder();
            int depth = 0;
            foreach (char c in text)
            {
                if (c == IndentOpen)
                {
                    ++depth;
                    output.Append(NewLine).Append(GetFormatTabs(depth));
                }
                else if (c == IndentClose)
                {
                    --depth;
                    if (depth < 0)
                        throw new MpError("PrettyPrint: a closing brace without an opening one");
                    output.Append(NewLine).Append(GetFormatTabs(depth));
                }
                else if (c == Divider)
                    output.Append(NewLine).Append(GetFormatTabs(depth));
                else
                    output.Append(c);
            }
            if (depth != 0)
                throw new MpError("PrettyPrint: unbalanced braces in the dump");
            return output.ToString();
        }

        public static string GetFormatTabs(int count)
        {
            return StrFill(Tab, count);
        }

        static string StrFill(char c, int count)
        {
            return count <= 0 ? "" : new string(c, count);
        }

        public static string HexDump(ByteArray buffer)
        {
            return HexDump(buffer, HexBytesPerLine);
        }

        public static string HexDump(ByteArray buffer, int bytesPerLine)
        {
            var output = new StringBuilder();
            output.Append("Binary size: ").Append(buffer.Length).Append(NewLine);
            if (buffer.Length > MaxDumpLength)
            {
                output.Append("Data larger than max dump size of ").Append(MaxDumpLength).Append(" bytes: not shown");
                return output.ToString();
            }
            byte[] bytes = buffer.Bytes;
            var hex = new StringBuilder();
            var chars = new StringBuilder();
            int onLine = 0;
            foreach (byte b in bytes)
            {
                string digits = b.ToString("X", CultureInfo.InvariantCulture);
                if (digits.Length == 1)
                    hex.Append(HexPadding);
                hex.Append(digits).Append(Separator);
                chars.Append(b >= 33 && b <= 126 ? (char)b : Dot);
                if (++onLine == bytesPerLine)
                {
                    output.Append(hex).Append(Tab).Append(chars).Append(NewLine);
                    hex.Length = 0;
                    chars.Length = 0;
                    onLine = 0;
                }
            }
            if (onLine > 0)
            {
                for (int i = onLine; i < bytesPerLine; ++i)
                {
                    hex.Append(HexFiller);
                    chars.Append(Separator);
                }
                output.Append(hex).Append(Tab).Append(chars).Append(NewLine);
            }
            return output.ToString();
        }
    }
}
