// Field values by name, laid out by a type tree: reading, assigning, writing.
#include "tools/DataWriter/FieldValues.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/TransferBase.h"

// Holds an object's fields as a tree of values shaped by a type tree, and changes them from the
// text of a description. Read lays binary data over the type tree, Assign walks a field path and
// lets ValueParser turn tokens into a value, and Write puts the tree back into bytes with the same
// counts and padding. KindOf decides from a node's shape and type name how its value is written,
// and both parsing and error texts rest on it. The values point into the type tree, which must
// therefore outlive them.
bool ParseDescribedInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& out)
{
    if (text.empty())
        return false;
    // strtoll reports overflow through errno alone, so an old value has to be cleared first. Base
    // 0 takes prefixes: "0x1F" is 31 and "010" is 8. Text left after the digits, as in "12px",
    // leaves end on the 'p' and is refused.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// strtoull accepts a minus sign and wraps, so "-1" would come out as 18446744073709551615; that is
// why the sign is refused beforehand.
bool ParseDescribedUnsigned64(const std::string& text, uint64_t& out)
{
    if (text.empty() || text[0] == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0)
        return false;
    out = value;
    return true;
}

bool ParseDescribedReal(const std::string& text, bool isFloat, double& out, std::string& error)
{
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0)
    {
        error = FormatString("'%s' is not a number", text.c_str());
        return false;
    }
    // A written "inf" is accepted, while "1e999" becomes infinity with ERANGE and is refused. For
    // a float, "1e39" is finite as a double but above FLT_MAX, so it is refused too.
    const bool overflows = std::isinf(number) ? errno == ERANGE : isFloat && std::isfinite(number) && std::fabs(number) > FLT_MAX;
    // "0" is a true zero, but "1e-999" reaches zero with ERANGE, and "1e-50" becomes zero as a
    // float; both are refused rather than silently stored as 0. errno counts just for zero and
    // infinity, so a tiny double that is still nonzero passes.
    const bool underflows = number == 0.0 ? errno == ERANGE : isFloat && static_cast<float>(number) == 0.0f;
    if (overflows || underflows)
    {
        error = FormatString("'%s' is out of range for %s", text.c_str(), isFloat ? "float" : "double");
        return false;
    }
    out = number;
    return true;
}

// Appends to tokens without clearing them, so a value may be gathered over several lines, each
// token keeping its line number. The text a = [1, "x y"] # note gives a, =, [, 1, the comma, x y
// and ], and the rest is dropped as a comment.
bool TokenizeReadableLine(const std::string& text, int line, std::vector<DescribedToken>& tokens, std::string& error)
{
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        DescribedToken token;
        token.line = line;
        if (std::strchr("[]{}=,", c) != nullptr)
        {
            token.text.assign(1, c);
            ++i;
        }
        else if (c == '"')
        {
            // The mark lets the parser tell quoted text from the bare words null and file and from
            // punctuation.
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < text.size())
            {
                char d = text[i++];
                if (d == '"')
                {
                    closed = true;
                    break;
                }
                // \n and \t become a newline and a tab; any other escaped character stands for
                // itself, which is how a quote or a backslash gets into the text. An escaped quote
                // is consumed here and so does not close the text.
                if (d == '\\' && i < text.size())
                {
                    const char e = text[i++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                token.text.push_back(d);
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
        }
        else
        {
            // The characters that stop a word are the ones handled by the branches above, so a
            // word has at least one character and the outer loop moves on. A '#' ends a word even
            // without a blank before it.
            while (i < text.size() && std::strchr(" \t\r#\"[]{}=,", text[i]) == nullptr)
                token.text.push_back(text[i++]);
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

namespace
{
// The ways a field can be written in a description. KindOf picks one, and Parse and Describe
// branch on it.
enum ValueKind
{
    kKindBasic,
    kKindText,
    kKindReference,
    kKindList,
    kKindStructure
};

// A row matches by name and size together. The limits serve the integer types; for the real types
// and UInt64 they are placeholders that the parser does not consult.
struct BasicType
{
    const char* name;
    int size;
    bool isReal;
    int64_t minimum;
    int64_t maximum;
};

// The basic values a type tree names; UInt64 is checked on its own.
const BasicType kBasicTypes[] = {
    {"int", 4, false, INT32_MIN, INT32_MAX},
    {"SInt32", 4, false, INT32_MIN, INT32_MAX},
    {"unsigned int", 4, false, 0, UINT32_MAX},
    {"UInt32", 4, false, 0, UINT32_MAX},
    {"SInt16", 2, false, INT16_MIN, INT16_MAX},
    {"short", 2, false, INT16_MIN, INT16_MAX},
    {"UInt16", 2, false, 0, UINT16_MAX},
    {"unsigned short", 2, false, 0, UINT16_MAX},
    {"SInt8", 1, false, INT8_MIN, INT8_MAX},
    {"UInt8", 1, false, 0, UINT8_MAX},
    {"char", 1, false, 0, UINT8_MAX},
    {"bool", 1, false, 0, 1},
    {"SInt64", 8, false, INT64_MIN, INT64_MAX},
    {"UInt64", 8, false, 0, 0},
    {"float", 4, true, 0, 0},
    {"double", 8, true, 0, 0},
};

// Comparing the size as well makes sure that a value stored by the row's size fills the field
// exactly. Null means that the type has no readable form.
const BasicType* FindBasicType(const TypeTree& node)
{
    for (const BasicType& type : kBasicTypes)
        if (node.m_Type == type.name && node.m_ByteSize == type.size)
            return &type;
    return nullptr;
}

// The two children of an array describe its count and one element; they are not fields of their
// own.
bool IsArrayNode(const TypeTree& node) { return node.m_IsArray != 0 && node.m_Children.size() == 2; }

// The array that holds a list field's elements: the field itself, or the one array inside a vector.
FieldValue* ListOf(FieldValue& field)
{
    if (IsArrayNode(*field.type))
        return &field;
    if (field.type->m_Children.size() == 1 && IsArrayNode(field.type->m_Children.front()) && field.children.size() == 1)
        return &field.children[0];
    return nullptr;
}

// The order of the tests matters. A string has the shape of a list, so text is tested before
// lists, and a reference has two plain children, so it would pass for a structure if it were not
// caught earlier.
ValueKind KindOf(FieldValue& field)
{
    const TypeTree& node = *field.type;
    if (node.m_Type == "string" && ListOf(field) != nullptr)
        return kKindText;
    if (node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2)
        return kKindReference;
    if (ListOf(field) != nullptr)
        return kKindList;
    if (node.m_Children.empty())
        return kKindBasic;
    return kKindStructure;
}

// Builds a zero value: leaves get zero bytes of their size, structures get their fields
// recursively, and lists start empty.
FieldValue MakeDefault(const TypeTree& node)
{
    FieldValue value;
    value.type = &node;
    // Leaves before the loop over children, which would otherwise turn the count and the element
    // description into values.
    if (IsArrayNode(node))
        return value;
    if (node.m_Children.empty())
        value.data.assign(node.m_ByteSize > 0 ? node.m_ByteSize : 0, 0);
    for (const TypeTree& child : node.m_Children)
        value.children.push_back(MakeDefault(child));
    return value;
}

const TypeTree& ElementType(const TypeTree& array) { return *std::next(array.m_Children.begin()); }

// Takes the array node itself, as ListOf returns it, and not the field around it.
bool IsByteList(const FieldValue& list)
{
    const TypeTree& element = ElementType(*list.type);
    return element.m_Children.empty() && element.m_ByteSize == 1;
}

// The elements of a list of bytes (IsByteList) from the bytes.
void FillBytes(FieldValue& list, const std::vector<uint8_t>& bytes)
{
    // One default element is copied for each byte. data[0] exists because IsByteList has required
    // a one-byte element.
    std::vector<FieldValue> elements(bytes.size(), MakeDefault(ElementType(*list.type)));
    for (size_t i = 0; i < bytes.size(); ++i)
        elements[i].data[0] = bytes[i];
    list.children = std::move(elements);
}

// Reads one node at position and moves position past it. False means that the bytes do not fit the
// type tree; the text of the error is left to ObjectFieldValues::Read.
bool ReadNode(FieldValue& value, const TypeTree& node, const std::vector<uint8_t>& bytes, size_t& position, std::string& error)
{
    value.type = &node;
    if (IsArrayNode(node))
    {
        int32_t count = 0;
        if (position + 4 > bytes.size())
            return false;
        std::memcpy(&count, bytes.data() + position, 4);
        position += 4;
        // The count is held against the bytes that remain before anything is allocated: a count of
        // 1000 with 12 bytes left is refused here instead of first making 1000 elements.
        if (count < 0 || static_cast<size_t>(count) > bytes.size() - position)
            return false;
        value.children.resize(static_cast<size_t>(count));
        for (FieldValue& element : value.children)
            if (!ReadNode(element, ElementType(node), bytes, position, error))
                return false;
    }
    else if (node.m_Children.empty())
    {
        // A base class without fields of its own stands as an empty node.
        if (node.m_ByteSize < 0 || position + node.m_ByteSize > bytes.size())
            return false;
        value.data.assign(bytes.begin() + position, bytes.begin() + position + node.m_ByteSize);
        position += node.m_ByteSize;
    }
    else
    {
        // Values are stored in the order of the type tree's children, which WriteNode relies on to
        // produce the same layout.
        value.children.resize(node.m_Children.size());
        size_t i = 0;
        for (const TypeTree& child : node.m_Children)
            if (!ReadNode(value.children[i++], child, bytes, position, error))
                return false;
    }
    // Rounds up to a multiple of four counted from the start of the data: 5 becomes 8, and 8 stays
    // 8. This can step past the end, so the last line checks once more, which also keeps the
    // subtraction in the count check from wrapping.
    if ((node.m_MetaFlag & kAlignBytesMetaFlag) != 0)
        position = (position + 3) & ~size_t(3);
    return position <= bytes.size();
}

// The mirror of ReadNode. An array's count is taken from its children at this point, so code that
// adds or replaces elements has no count to keep up.
void WriteNode(const FieldValue& value, std::vector<uint8_t>& bytes)
{
    if (IsArrayNode(*value.type))
    {
        const int32_t count = static_cast<int32_t>(value.children.size());
        const uint8_t* countBytes = reinterpret_cast<const uint8_t*>(&count);
        bytes.insert(bytes.end(), countBytes, countBytes + 4);
    }
    // Leaves have data and no children, while lists and structures have children and no data, so
    // these two steps serve every kind.
    bytes.insert(bytes.end(), value.data.begin(), value.data.end());
    for (const FieldValue& child : value.children)
        WriteNode(child, bytes);
    // Padding is measured from the start of bytes, so the buffer must hold nothing but this
    // object. A five-byte text takes 4 + 5 = 9 bytes and is padded to 12 when its node asks for
    // alignment.
    if ((value.type->m_MetaFlag & kAlignBytesMetaFlag) != 0)
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
}

// Childless nodes of size zero, such as a base class without fields, are left out, since a
// description has nothing to set in them.
std::string FieldList(const TypeTree& node)
{
    std::string names;
    for (const TypeTree& child : node.m_Children)
        if (!child.m_Children.empty() || child.m_ByteSize != 0)
            names += (names.empty() ? "" : ", ") + child.m_Name;
    return names;
}

// What a field takes, for errors.
std::string Describe(FieldValue& field)
{
    switch (KindOf(field))
    {
    case kKindText:
        return "text";
    case kKindReference:
        return "a reference (" + field.type->m_Type + ")";
    case kKindList:
        return "a list [...]";
    case kKindStructure:
        return "a structure " + field.type->m_Type + " {" + FieldList(*field.type) + "}";
    default:
        return "a " + field.type->m_Type;
    }
}

// T must have the field's size, because data is resized to sizeof(T) and a different width would
// shift whatever is written after it.
template<class T>
void StoreBasic(FieldValue& field, T value)
{
    field.data.assign(sizeof(T), 0);
    std::memcpy(field.data.data(), &value, sizeof(T));
}

// A recursive descent over the tokens of one value, writing into the field as it goes. A list is
// replaced once it has been read whole, but a structure keeps the fields set before an error. The
// tokens, the resolver and the error text are held by reference and must outlive the parser.
class ValueParser
{
public:
    ValueParser(const std::vector<DescribedToken>& tokens, const ReferenceResolver& resolve, std::string& error)
        : m_Tokens(tokens)
        , m_Resolve(resolve)
        , m_Error(error)
    {
    }

    bool ParseWhole(FieldValue& field, const std::string& path)
    {
        if (!Parse(field, path))
            return false;
        // Tokens left over are an error, so "1 2" for an int is refused instead of being read as
        // 1.
        if (m_Position < m_Tokens.size())
            return Fail(path, FormatString("unexpected '%s' after the value", m_Tokens[m_Position].text.c_str()));
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one statement. The path shows where
    // in a nested value it went wrong, for example field 'm_Items[2].x'.
    bool Fail(const std::string& path, const std::string& why)
    {
        m_Error = FormatString("field '%s': %s", path.c_str(), why.c_str());
        return false;
    }

    const DescribedToken* Peek() const { return m_Position < m_Tokens.size() ? &m_Tokens[m_Position] : nullptr; }

    // Moves on when the token matches and leaves the position alone otherwise, so it can serve as
    // a plain test and as a loop condition.
    bool Expect(const char* punctuation)
    {
        const DescribedToken* token = Peek();
        if (token == nullptr || !token->Is(punctuation))
            return false;
        ++m_Position;
        return true;
    }

    // The result is ignored because commas are optional: [1 2 3] and [1, 2, 3,] give the same
    // list.
    void SkipComma() { Expect(","); }

    // One word or quoted text; a wrong-type error when the value is a list or a structure.
    const DescribedToken* Single(FieldValue& field, const std::string& path)
    {
        const DescribedToken* token = Peek();
        if (token == nullptr)
        {
            Fail(path, "a value is missing");
            return nullptr;
        }
        // Quoted text is exempt, as it may begin with a bracket or be empty. An empty text's first
        // character is the terminator, which strchr would find in the set, so "" would be refused
        // without the first test.
        if (!token->quoted && std::strchr("[]{}=,", token->text[0]) != nullptr)
        {
            Fail(path, FormatString("wrong type: it takes %s, not '%s'", Describe(field).c_str(), token->text.c_str()));
            return nullptr;
        }
        ++m_Position;
        return token;
    }

    bool Parse(FieldValue& field, const std::string& path)
    {
        switch (KindOf(field))
        {
        case kKindText:
            return ParseText(field, path);
        case kKindReference:
            return ParseReference(field, path);
        case kKindList:
            return ParseList(field, path);
        case kKindStructure:
            return ParseStructure(field, path);
        default:
            return ParseBasic(field, path);
        }
    }

    // A bare word and quoted text are equal here, and a number is taken as its characters: 12
    // becomes the text "12".
    bool ParseText(FieldValue& field, const std::string& path)
    {
        const DescribedToken* token = Single(field, path);
        return token != nullptr && ObjectFieldValues::SetText(field, token->text);
    }

    bool ParseReference(FieldValue& field, const std::string& path)
    {
        const DescribedToken* token = Single(field, path);
        if (token == nullptr)
            return false;
        int32_t id = 0;
        // The bare word null keeps ID 0 and skips the resolver; a quoted "null" is passed to it
        // like any other name.
        if (!(token->text == "null" && !token->quoted))
        {
            std::string why;
            // The resolver gets the field's type, so it can judge whether the object fits. The
            // general text is used when there is no resolver or when it fails without giving a
            // reason.
            if (!m_Resolve || !m_Resolve(*token, field.type->m_Type, id, why))
                return Fail(path, why.empty() ? "references can not be resolved here" : why);
        }
        return ObjectFieldValues::SetReference(field, id);
    }

    bool ParseBasic(FieldValue& field, const std::string& path)
    {
        const BasicType* type = FindBasicType(*field.type);
        if (type == nullptr)
            return Fail(path, FormatString("its type '%s' can not be described", field.type->m_Type.c_str()));
        const DescribedToken* token = Single(field, path);
        if (token == nullptr)
            return false;
        const std::string& text = token->text;
        // Quotes mark text, so "5" in quotes is not taken as the number 5.
        if (token->quoted)
            return Fail(path,
                        FormatString("wrong type: it takes %s, not the text \"%s\"", Describe(field).c_str(), text.c_str()));
        if (type->isReal)
        {
            double number = 0;
            std::string why;
            if (!ParseDescribedReal(text, type->size == 4, number, why))
                return Fail(path, why);
            // The range was checked for float above, so the narrowing cannot turn a finite number
            // into infinity or a nonzero one into 0.
            if (type->size == 4)
                StoreBasic(field, static_cast<float>(number));
            else
                StoreBasic(field, number);
            return true;
        }
        // Handled before the common path because its upper half does not fit int64_t, and the 0 to
        // 0 limits of its table row would refuse everything but zero.
        if (field.type->m_Type == "UInt64")
        {
            uint64_t number = 0;
            if (!ParseDescribedUnsigned64(text, number))
                return Fail(path, FormatString("'%s' is not a whole number or is out of range for UInt64", text.c_str()));
            StoreBasic(field, number);
            return true;
        }
        int64_t number = 0;
        // true and false are extra spellings; 0 and 1 pass through the number path and its limits.
        if (field.type->m_Type == "bool" && (text == "true" || text == "false"))
            number = text == "true" ? 1 : 0;
        else if (!ParseDescribedInteger(text, INT64_MIN, INT64_MAX, number))
        {
            // A number beyond 64 bits is out of range; anything else is no number.
            char* end = nullptr;
            // strtod is called for its end pointer alone, to choose the message:
            // 99999999999999999999 is a number and reported as out of range, while 1.5, 1e3 and
            // abc are reported as the wrong type.
            std::strtod(text.c_str(), &end);
            const bool isNumber = !text.empty() && *end == 0 && text.find_first_of(".eE") == std::string::npos;
            return Fail(path, isNumber
                                  ? FormatString("%s is out of range for %s", text.c_str(), type->name)
                                  : FormatString("wrong type: it takes %s, not '%s'", Describe(field).c_str(), text.c_str()));
        }
        // The text was read with the full 64-bit range first, so the type's own limits can be
        // named here: 300 for a UInt8 is reported with (0 to 255).
        if (number < type->minimum || number > type->maximum)
            return Fail(path, FormatString("%s is out of range for %s (%lld to %lld)", text.c_str(), type->name,
                                           static_cast<long long>(type->minimum), static_cast<long long>(type->maximum)));
        return ObjectFieldValues::SetInteger(field, number);
    }

    bool ParseList(FieldValue& field, const std::string& path)
    {
        // Cannot be null, since KindOf calls a field a list when ListOf finds its array.
        FieldValue& list = *ListOf(field);
        const DescribedToken* first = Peek();
        // Just the bare word starts the file form; a quoted "file" falls through to the missing
        // '[' error.
        if (first != nullptr && !first->quoted && first->text == "file")
        {
            ++m_Position;
            return ParseFileBytes(list, path);
        }
        if (!Expect("["))
        {
            const DescribedToken* token = Peek();
            return Fail(path,
                        FormatString("wrong type: it takes a list [...], not '%s'", token != nullptr ? token->text.c_str() : ""));
        }
        // Elements are gathered apart from the field, so the new list replaces the old one instead
        // of adding to it, and an error inside leaves the old elements in place.
        std::vector<FieldValue> elements;
        while (!Expect("]"))
        {
            if (Peek() == nullptr)
                return Fail(path, "the list is not closed with ']'");
            // An element starts as zeros, so {x = 1} as an element leaves its other fields at 0.
            elements.push_back(MakeDefault(ElementType(*list.type)));
            if (!Parse(elements.back(), FormatString("%s[%d]", path.c_str(), static_cast<int>(elements.size() - 1))))
                return false;
            SkipComma();
        }
        // Keeps the count well inside the int32_t that WriteNode stores in front of the elements.
        if (elements.size() > INT32_MAX / 2)
            return Fail(path, "the list is too long");
        list.children = std::move(elements);
        return true;
    }

    // "file PATH": a list of bytes holds that file's contents (a font's data, say).
    bool ParseFileBytes(FieldValue& list, const std::string& path)
    {
        if (!IsByteList(list))
            return Fail(path, "only a list of bytes can take a file's contents");
        const DescribedToken* name = Peek();
        if (name == nullptr)
            return Fail(path, "'file' needs the path of the file");
        ++m_Position;
        // A relative path is opened from the working directory. Binary mode keeps the bytes from
        // being translated on platforms that change line ends.
        std::ifstream in(name->text, std::ios::binary);
        if (!in)
            return Fail(path, FormatString("the file '%s' can not be read", name->text.c_str()));
        const std::vector<uint8_t> contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (contents.size() > size_t(INT32_MAX / 2))
            return Fail(path, "the file is too long");
        FillBytes(list, contents);
        return true;
    }

    // {name = value, ...} sets the named fields; [a, b, ...] sets every field in order.
    bool ParseStructure(FieldValue& field, const std::string& path)
    {
        // The ordered form suits small structures: [1, 2, 3] sets x, y and z when these are the
        // fields. It must give them all, and both too few and too many values end with the same
        // message.
        if (Expect("["))
        {
            const std::string all = FormatString("a list gives all %d fields {%s} in order, then ']'",
                                                 static_cast<int>(field.children.size()), FieldList(*field.type).c_str());
            for (FieldValue& child : field.children)
            {
                // Checked before parsing the field, so a list that ends early gets the message
                // about the full field list rather than a wrong-type error for ']'.
                if (Peek() != nullptr && Peek()->Is("]"))
                    return Fail(path, all);
                if (!Parse(child, path + "." + child.type->m_Name))
                    return false;
                SkipComma();
            }
            if (!Expect("]"))
                return Fail(path, all);
            return true;
        }
        if (!Expect("{"))
        {
            const DescribedToken* token = Peek();
            return Fail(path, FormatString("wrong type: it takes %s, not '%s'", Describe(field).c_str(),
                                           token != nullptr ? token->text.c_str() : ""));
        }
        // Fields that are not named keep their values: {x = 1} on (5, 6, 7) gives (1, 6, 7). A
        // name given twice is set twice, and the later value stays.
        while (!Expect("}"))
        {
            const DescribedToken* name = Peek();
            if (name == nullptr)
                return Fail(path, "the structure is not closed with '}'");
            ++m_Position;
            FieldValue* child = nullptr;
            // The search runs to the end, so among fields of the same name the last one is taken,
            // as in Assign.
            for (FieldValue& candidate : field.children)
                if (candidate.type->m_Name == name->text)
                    child = &candidate;
            if (child == nullptr)
                return Fail(path, FormatString("unknown field '%s' of %s (its fields: %s)", name->text.c_str(),
                                               field.type->m_Type.c_str(), FieldList(*field.type).c_str()));
            if (!Expect("="))
                return Fail(path, FormatString("'=' must follow '%s'", name->text.c_str()));
            if (!Parse(*child, path + "." + name->text))
                return false;
            SkipComma();
        }
        return true;
    }

    const std::vector<DescribedToken>& m_Tokens;
    const ReferenceResolver& m_Resolve;
    std::string& m_Error;
    size_t m_Position = 0;
};

// Splits "a.b[2].\"c d\"" into names and indices (an index is "[N]").
bool SplitPath(const std::string& path, std::vector<std::string>& parts, std::string& error)
{
    size_t i = 0;
    // True at the start and after a '.', when a name may begin. It is cleared after each part, so
    // "a[2]b" is refused while "a[2].b" passes.
    bool expectName = true;
    while (i < path.size())
    {
        std::string part;
        if (path[i] == '[')
        {
            const size_t close = path.find(']', i);
            if (close == std::string::npos)
            {
                error = FormatString("field path '%s' has no ']'", path.c_str());
                return false;
            }
            // The brackets stay in the part, as Assign recognises an index by its first character:
            // "m_Items[2]" gives "m_Items" and "[2]".
            part = path.substr(i, close + 1 - i);
            i = close + 1;
        }
        else
        {
            if (!expectName)
            {
                error = FormatString("field path '%s' needs '.' between names", path.c_str());
                return false;
            }
            // Between quotes, '.' and '[' are ordinary characters, so a name that contains them
            // can be reached.
            if (path[i] == '"')
            {
                const size_t close = path.find('"', i + 1);
                if (close == std::string::npos)
                {
                    error = FormatString("field path '%s' has an unclosed quote", path.c_str());
                    return false;
                }
                part = path.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            else
            {
                while (i < path.size() && path[i] != '.' && path[i] != '[')
                    part.push_back(path[i++]);
            }
            if (part.empty())
            {
                error = FormatString("field path '%s' has an empty name", path.c_str());
                return false;
            }
        }
        parts.push_back(part);
        expectName = false;
        // The dot is consumed here. "a." is refused at once, and "a..b" is refused on the next
        // turn as an empty name.
        if (i < path.size() && path[i] == '.')
        {
            ++i;
            expectName = true;
            if (i == path.size())
            {
                error = FormatString("field path '%s' ends with '.'", path.c_str());
                return false;
            }
        }
    }
    if (parts.empty())
    {
        error = "a field name must come before '='";
        return false;
    }
    return true;
}
}

// Replaces the values held so far. The tree must stay alive and unchanged while the values are in
// use, because each one points to its node.
bool ObjectFieldValues::Read(const TypeTree& tree, const std::vector<uint8_t>& bytes, std::string& error)
{
    m_Root = FieldValue();
    size_t position = 0;
    // Bytes left over count as a mismatch too: a type tree that covers less than the object wrote
    // would otherwise lose data on Write. The half-read values are dropped, so a failed Read
    // leaves nothing to write.
    if (!ReadNode(m_Root, tree, bytes, position, error) || position != bytes.size())
    {
        m_Root = FieldValue();
        error = FormatString("the fields of class '%s' do not match its binary form; describe it with field lines",
                             tree.m_Type.c_str());
        return false;
    }
    return true;
}

void ObjectFieldValues::Write(std::vector<uint8_t>& bytes) const
{
    // Clearing does more than drop old content: WriteNode aligns by the size of this buffer, so it
    // has to start at zero. Without a successful Read the result is empty.
    bytes.clear();
    if (m_Root.type != nullptr)
        WriteNode(m_Root, bytes);
}

// Needs a successful Read before it, since the walk starts at the root's type. For "m_Items[1].x"
// it finds m_Items among the root's fields, takes element 1, then its field x, and parses the
// value there. walked collects the path so far for the error texts.
bool ObjectFieldValues::Assign(const std::string& path, const std::vector<DescribedToken>& value,
                               const ReferenceResolver& resolve, std::string& error)
{
    std::vector<std::string> parts;
    if (!SplitPath(path, parts, error))
        return false;
    FieldValue* field = &m_Root;
    std::string walked;
    for (const std::string& part : parts)
    {
        if (part[0] == '[')
        {
            FieldValue* list = ListOf(*field);
            int64_t index = 0;
            // Text is an array underneath, but its single characters are not offered as elements.
            if (list == nullptr || KindOf(*field) == kKindText)
            {
                error = FormatString("field '%s' is no list", walked.c_str());
                return false;
            }
            // The brackets are cut off, so "[2]" is read as 2. The element must already exist; an
            // index does not make a list grow.
            if (!ParseDescribedInteger(part.substr(1, part.size() - 2), 0, INT32_MAX, index) ||
                index >= static_cast<int64_t>(list->children.size()))
            {
                error = FormatString("field '%s': index %s is out of range (it has %d elements)", walked.c_str(), part.c_str(),
                                     static_cast<int>(list->children.size()));
                return false;
            }
            field = &list->children[static_cast<size_t>(index)];
            walked += part;
            continue;
        }
        FieldValue* child = nullptr;
        // Named steps are open to structures alone, so the two parts of a reference cannot be set
        // by path; a reference is assigned as a whole.
        if (KindOf(*field) == kKindStructure)
            for (FieldValue& candidate : field->children)
                if (candidate.type->m_Name == part)
                    child = &candidate;
        if (child == nullptr)
        {
            error = FormatString("unknown field '%s' of %s (its fields: %s)", part.c_str(),
                                 walked.empty() ? field->type->m_Type.c_str()
                                                : ("'" + walked + "' (" + field->type->m_Type + ")").c_str(),
                                 KindOf(*field) == kKindStructure ? FieldList(*field->type).c_str() : "none");
            return false;
        }
        field = child;
        walked += (walked.empty() ? "" : ".") + part;
    }
    return ValueParser(value, resolve, error).ParseWhole(*field, walked);
}

// Looks among the root's direct fields, not deeper, and returns the first match or null. The
// pointer goes stale with the next Read.
FieldValue* ObjectFieldValues::FindField(const char* name)
{
    for (FieldValue& child : m_Root.children)
        if (child.type->m_Name == name)
            return &child;
    return nullptr;
}

// The new element is all zeros with empty lists. Fill it before appending again, because growing
// the list may move its elements and leave the returned pointer dangling.
FieldValue* ObjectFieldValues::AppendElement(FieldValue& field)
{
    FieldValue* list = ListOf(field);
    if (list == nullptr)
        return nullptr;
    list->children.push_back(MakeDefault(ElementType(*list->type)));
    return &list->children.back();
}

// Does no range check: bytes above the field's size are cut off, so the caller makes sure that the
// value fits. False for real types and for types without a table row.
bool ObjectFieldValues::SetInteger(FieldValue& field, int64_t value)
{
    const BasicType* type = FindBasicType(*field.type);
    if (type == nullptr || type->isReal)
        return false;
    field.data.assign(type->size, 0);
    // Little-endian: the low bytes of the value.
    for (int i = 0; i < type->size; ++i)
        field.data[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return true;
}

bool ObjectFieldValues::SetBytes(FieldValue& field, const std::vector<uint8_t>& bytes)
{
    // Asking for the list kind leaves out text, which is also an array of single bytes; SetText is
    // the way to fill that.
    FieldValue* list = KindOf(field) == kKindList ? ListOf(field) : nullptr;
    if (list == nullptr || !IsByteList(*list))
        return false;
    FillBytes(*list, bytes);
    return true;
}

// Stores one element per byte, not per visible character, so a letter that UTF-8 encodes in two
// bytes takes two. No terminator is added; the array's count gives the length.
bool ObjectFieldValues::SetText(FieldValue& field, const std::string& text)
{
    FieldValue* list = KindOf(field) == kKindText ? ListOf(field) : nullptr;
    if (list == nullptr)
        return false;
    list->children.clear();
    for (char c : text)
    {
        FieldValue character = MakeDefault(ElementType(*list->type));
        if (character.data.size() != 1)
            return false;
        character.data[0] = static_cast<uint8_t>(c);
        list->children.push_back(std::move(character));
    }
    return true;
}

bool ObjectFieldValues::GetText(FieldValue& field, std::string& text)
{
    const FieldValue* list = KindOf(field) == kKindText ? ListOf(field) : nullptr;
    if (list == nullptr)
        return false;
    // Cleared after the kind is known, so a field that is not text leaves the caller's string as
    // it was.
    text.clear();
    for (const FieldValue& character : list->children)
    {
        if (character.data.size() != 1)
            return false;
        text.push_back(static_cast<char>(character.data[0]));
    }
    return true;
}

// KindOf takes a mutable field because ListOf hands out a pointer for changing it, but neither
// changes the field, so dropping const here has no effect on it.
bool ObjectFieldValues::IsReference(const FieldValue& field) { return KindOf(const_cast<FieldValue&>(field)) == kKindReference; }

bool ObjectFieldValues::GetReference(const FieldValue& field, int32_t& instanceID)
{
    // The first child holds the instance ID. Its size is checked because the copy below reads
    // exactly four bytes.
    if (!IsReference(field) || field.children[0].data.size() != sizeof(int32_t))
        return false;
    std::memcpy(&instanceID, field.children[0].data.data(), sizeof(int32_t));
    return true;
}

bool ObjectFieldValues::SetReference(FieldValue& field, int32_t instanceID)
{
    // The in-memory form: the instance ID, then 0.
    if (!IsReference(field))
        return false;
    // SetInteger stores each part at the size its own type gives, so the second may be wider than
    // the first.
    return SetInteger(field.children[0], instanceID) && SetInteger(field.children[1], 0);
}
