// Field values of one object by name: the object's binary form read into a tree
// laid out by its class's type tree, changed by described assignments and written
// back to the same binary form. Also the number parsing both description forms share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Serialization/TypeTree.h"

// Whole decimal (or 0x hexadecimal) numbers within [minimum, maximum].
bool ParseDescribedInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& out);
bool ParseDescribedUnsigned64(const std::string& text, uint64_t& out);
// A float (isFloat) or double; "inf" and "nan" are taken as given, any other number
// must fit without turning into infinity or rounding away to zero. On failure error
// says whether the text is no number or out of range.
bool ParseDescribedReal(const std::string& text, bool isFloat, double& out, std::string& error);

// One token of a readable field line: a word, a quoted text, or one of [ ] { } = ,
struct DescribedToken
{
    std::string text;
    bool quoted = false;
    int line = 0;

    bool Is(const char* punctuation) const { return !quoted && text == punctuation; }
};

// Appends the tokens of one line; '#' outside quotes ends it. False on an unclosed quote.
bool TokenizeReadableLine(const std::string& text, int line, std::vector<DescribedToken>& tokens, std::string& error);

// Finds the instance ID of a named object for a reference field of the given type
// ("PPtr<Transform>"); false with error set when the name is unknown or of another class.
typedef std::function<bool(const DescribedToken& name, const std::string& referenceType, int32_t& instanceID, std::string& error)>
    ReferenceResolver;

struct FieldValue
{
    const TypeTree* type = nullptr;
    std::vector<uint8_t> data;        // the bytes of a basic value
    std::vector<FieldValue> children; // a structure's fields, or an array's elements
};

class ObjectFieldValues
{
public:
    // Reads the object's bytes as laid out by tree (kept by pointer); false when
    // they disagree with it.
    bool Read(const TypeTree& tree, const std::vector<uint8_t>& bytes, std::string& error);
    void Write(std::vector<uint8_t>& bytes) const;

    // Assigns the value tokens to the field at path ("m_LocalPosition.x", "m_Children[1]",
    // "\"name with spaces\""). Errors name the field; the caller adds the line.
    bool Assign(const std::string& path, const std::vector<DescribedToken>& value, const ReferenceResolver& resolve,
                std::string& error);

    // The top-level field of that name, or null.
    FieldValue* FindField(const char* name);
    // Appends a default element to an array field (or the array inside a vector) and returns it.
    static FieldValue* AppendElement(FieldValue& field);
    // Sets a basic integer field (or a reference's instance ID); false when the field is no such value.
    static bool SetInteger(FieldValue& field, int64_t value);
    static bool SetText(FieldValue& field, const std::string& text);
    static bool GetText(FieldValue& field, std::string& text);
    // A list of bytes (an array or the array inside a vector) takes the bytes; false
    // for any other field.
    static bool SetBytes(FieldValue& field, const std::vector<uint8_t>& bytes);
    static bool SetReference(FieldValue& field, int32_t instanceID);
    static bool GetReference(const FieldValue& field, int32_t& instanceID);
    static bool IsReference(const FieldValue& field);

private:
    FieldValue m_Root;
};
