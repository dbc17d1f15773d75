// Presets: a small XML text of a material's input values that scripts read
// and apply. Identifiers are escaped on writing and unescaped on reading, and
// attributes are found by their whole name, so no identifier text can pass
// for an attribute.
#include "Runtime/Images/Procedural/ProceduralPreset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/Images/Procedural/ProceduralMaterial.h"

namespace
{
// Writes a material's inputs as presetinput elements and reads such lines back into a material.
// GetPreset joins each escaped name with the input's type and the numbers from ValueText.
// SetPreset walks the text line by line, takes attributes out with ParsePresetAttribute, and sets
// an input only when name, type and number count all fit the material. Both use the material's
// input lock: GetPreset for its whole walk, SetPreset for each lookup.
std::string EscapeAttribute(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
            break;
        }
    return out;
}

std::string UnescapeAttribute(const std::string& text)
{
    static const struct
    {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // A single pass that does not rescan its own output: "&amp;lt;" gives '&' for its first five
    // characters, then "lt;" is copied, so the result is "&lt;" and not '<'.
    for (size_t i = 0; i < text.size();)
    {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& e : kEntities)
                if (text.compare(i, std::strlen(e.entity), e.entity) == 0)
                {
                    out += e.c;
                    i += std::strlen(e.entity);
                    replaced = true;
                    break;
                }
        // An ampersand that starts none of the five entities is kept as plain text.
        if (!replaced)
            out += text[i++];
    }
    return out;
}

std::string ValueText(const SubstanceInput& input)
{
    const int count = GetSubstanceComponentCount(input.internalType);
    const bool integer = IsSubstanceIntegerType(input.internalType);
    const bool floating = input.internalType >= 0 && input.internalType <= 3;
    // Other types get an empty value, which SetPreset refuses because it holds no items.
    const int shown = floating || integer ? count : 0;
    std::string out;
    for (int i = 0; i < shown; ++i)
    {
        // Fits the longest "%f" of a finite float: sign, 39 digits, point, six decimals and the
        // terminator make 48 characters.
        char number[64];
        if (integer)
            std::snprintf(number, sizeof(number), "%d", int(input.value.scalar[i]));
        else
            std::snprintf(number, sizeof(number), "%f", double(input.value.scalar[i]));
        if (i > 0)
            out += ",";
        out += number;
    }
    return out;
}
}

int ParsePresetAttribute(std::vector<std::string>& items, const std::string& name, const std::string& line)
{
    items.clear();
    // The attribute's whole name: after a space and directly before its '="'.
    const std::string key = " " + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return 0;
    std::string item;
    for (size_t i = at + key.size(); i < line.size() && line[i] != '"'; ++i)
    {
        if (line[i] == ',')
        {
            items.push_back(item);
            item.clear();
        }
        else
            item += line[i];
    }
    // The last item has no comma after it. An empty one is dropped, so value="" returns 0 just
    // like a missing attribute, while value="0.5,1" returns 2.
    if (!item.empty())
        items.push_back(item);
    return int(items.size());
}

std::string GetPreset(const ProceduralMaterial& material)
{
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    Mutex::AutoLock lock(ProceduralMaterial::InputLock());
    for (const SubstanceInput& input : material.GetInputs())
    {
        char numbers[64];
        // Starts with the quote that closes the identifier and ends with the one that opens the
        // value.
        std::snprintf(numbers, sizeof(numbers), "\" uid=\"%d\" type=\"%d\" value=\"", int(input.internalIdentifier),
                      input.internalType);
        text += " <presetinput identifier=\"" + EscapeAttribute(input.name) + numbers + ValueText(input) + "\"/>\n";
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return text;
}

bool SetPreset(ProceduralMaterial& material, const std::string& text)
{
    const size_t firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    if (first.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    // A text of one line leaves nothing to loop over, yet still rebuilds and returns true.
    size_t at = firstEnd == std::string::npos ? text.size() : firstEnd + 1;
    std::vector<std::string> items;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.find("/sbspreset") != std::string::npos)
            break;
        if (line.find("presetinput") == std::string::npos)
            continue;
        if (ParsePresetAttribute(items, "identifier", line) != 1)
            continue;
        // A copy, because the next ParsePresetAttribute call clears items.
        const std::string name = UnescapeAttribute(items[0]);
        if (name == "$normalformat" || name == "$outputsize")
            continue;
        int internalType = 0;
        {
            // The lock covers the lookup and the copy of the type; the pointer is not used after
            // its release, and SetInputValue gets the name instead.
            Mutex::AutoLock lock(ProceduralMaterial::InputLock());
            const SubstanceInput* input = material.FindInput(name);
            if (input == nullptr)
                continue;
            internalType = input->internalType;
        }
        if (ParsePresetAttribute(items, "type", line) != 1)
            continue;
        const int type = std::atoi(items[0].c_str());
        if (type != internalType || type == kSubstanceKitImage)
            continue;
        const int count = GetSubstanceComponentCount(type);
        // The exact match keeps the loop below within the parsed items, and the count of at most 4
        // keeps it within scalar.
        if (count < 1 || ParsePresetAttribute(items, "value", line) != count)
            continue;
        SubstanceValue value;
        for (int i = 0; i < count; ++i)
            value.scalar[i] = float(std::atof(items[size_t(i)].c_str()));
        material.SetInputValue(name, value);
    }
    // One rebuild after the loop serves all the inputs set, and it runs even when every line was
    // skipped.
    material.RebuildTextures();
    return true;
}
