// Splitting of a GLES program text into its stages, and the default precision
// statement of fragment texts. No GL here, so the fuzzer can build it alone.
#include "Runtime/GraphicsDevices/gles/GLSLProgramText.h"

// Splits a program text by plain text search, without a GLSL parser. ExtractIfdefSection cuts one
// named section out and hands back the remainder, which can serve as the text for the next name.
// InsertDefaultPrecision then completes a fragment text. Both build new strings and leave their
// input text alone.
std::string ExtractIfdefSection(const char* name, const std::string& text, std::string& rest)
{
    const std::string directive = std::string("#ifdef ") + name;
    const size_t open = text.find(directive);
    if (open == std::string::npos)
        return std::string();
    const size_t start = open + directive.size();
    size_t pos = start;
    int depth = 1;
    while (true)
    {
        const size_t endif = text.find("#endif", pos);
        if (endif == std::string::npos)
            return std::string();
        const size_t nestedIf = text.find("#if", pos);
        // The directives #ifdef and #ifndef also begin with #if, so they raise the depth as well.
        if (nestedIf != std::string::npos && nestedIf < endif)
        {
            ++depth;
            pos = nestedIf + 3;
            continue;
        }
        if (--depth == 0)
        {
            std::string section = text.substr(start, endif - start);
            // Steps over the six characters of #endif and the line break after it.
            const size_t after = endif + 6 + 1;
            rest = text.substr(0, open) + (after < text.size() ? text.substr(after) : std::string());
            return section;
        }
        pos = endif + 6;
    }
}

// GLSL wants #version first, so a text starting with "#version 100" and a line break gets the
// statement at position 13.
std::string InsertDefaultPrecision(const std::string& fragmentText, bool highp)
{
    size_t pos = 0;
    const size_t n = fragmentText.size();
    while (pos < n)
    {
        size_t p = pos;
        while (p < n && (fragmentText[p] == ' ' || fragmentText[p] == '\t' || fragmentText[p] == '\r' || fragmentText[p] == '\n'))
            ++p;
        if (p < n && fragmentText[p] == '#')
        {
            const size_t lineEnd = fragmentText.find('\n', p);
            pos = lineEnd == std::string::npos ? n : lineEnd + 1;
            continue;
        }
        pos = p;
        break;
    }
    return fragmentText.substr(0, pos) + (highp ? "precision highp float;\n" : "precision mediump float;\n") +
           fragmentText.substr(pos);
}
