// The parse state's helpers: line counting, directive lines, temporary strings,
// the template stack, numbers and the scanner's memory.
#include "Runtime/Shaders/Tintscript/internal/ParseContext.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"

namespace Tintscript
{
namespace
{
// Supplies what the scanner and grammar lean on during a parse: line tracking, temporary strings,
// the state stack, number conversion and counted memory. A scanner failure travels as an exception
// as far as NextToken, which turns it into a message and an end of input. The two memory counters
// belong to the process, not to one context, so all parses share them.
size_t s_ScannerMemoryLimit = SIZE_MAX;
size_t s_ScannerMemoryUsed = 0;
}

ParseContext::ParseContext(ShaderErrors& errorList, ParserShader& parsed, int platform, StackAllocator& stringAllocator)
    : strings(&stringAllocator)
    , errors(errorList)
    , shader(parsed)
    , platformIndex(platform)
{
}

ParseContext::~ParseContext() {}

void ParseContext::NextLine()
{
    if (line < INT_MAX)
        ++line;
}

void ParseContext::CountLines(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\n')
            NextLine();
}

void ParseContext::SetLineFromDirective(const char* text)
{
    const char* digits = text + 5; // past "#line"
    while (*digits == ' ' || *digits == '\t')
        ++digits;
    long long value = 0;
    // For 99999999999 the tenth digit brings the value above INT_MAX and it is cut to 2147483647;
    // the next step gives 21474836479, which still fits a long long, and is cut again. With no
    // digits the line becomes 0.
    for (int read = 0; read < 255 && *digits >= '0' && *digits <= '9'; ++read, ++digits)
    {
        value = value * 10 + (*digits - '0');
        if (value > INT_MAX)
            value = INT_MAX; // saturated: more digits cannot bring it back
    }
    line = static_cast<int>(value);
}

void ParseContext::AddDirectiveMessage(const char* text, bool warning)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    errors.AddError(text, line, warning);
}

char* ParseContext::CopyString(const char* text, size_t length)
{
    char* copy = static_cast<char*>(strings->Allocate(length + 1, 16));
    // The source need not be null-terminated, as the length alone decides what is copied and the
    // terminator is added below.
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ParseContext::FreeString(char* text) { strings->Deallocate(text); }

void ParseContext::PopState()
{
    // The bottom state stays, so a surplus pop does nothing and Top() remains valid.
    if (stateStack.size() > 1)
        stateStack.pop_back();
}

void ReportParseError(ParseContext& context, const char* message)
{
    context.errors.AddError(FormatString("Parse error: %s", message), context.line, false);
}

// Only the pointer is kept, so the message must outlive the throw, as a string literal does.
void ThrowScannerFailure(const char* message) { throw ScannerFailure{message}; }

int NextToken(ParseContext& context, TINTSCRIPTSTYPE& value)
{
    try
    {
        return ScanToken(context, value);
    }
    catch (const ScannerFailure& failure)
    {
        // The 0 returned below looks like a normal end of input, and this flag is what tells the
        // two apart.
        context.scannerFailed = true;
        ReportParseError(context, failure.message);
        return 0;
    }
}

float ParseNumber(const char* text, size_t length)
{
    double value = 0.0;
    // Independent of the C locale, so the decimal separator is a point everywhere. Text that is no
    // number leaves the value at 0.
    const std::from_chars_result result = std::from_chars(text, text + length, value);
    if (result.ec == std::errc::result_out_of_range)
        value = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    // Checked before the cast, since converting a double outside the float range is undefined;
    // 1e39 becomes infinity here.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

int ColorMaskValue(const char* text)
{
    // "RGB" gives 8 + 4 + 2 = 14. Repeated letters change nothing and other characters are
    // skipped, so "0" gives 0.
    int mask = 0;
    for (; *text != '\0'; ++text)
    {
        switch (*text)
        {
        case 'R':
        case 'r':
            mask |= 8;
            break;
        case 'G':
        case 'g':
            mask |= 4;
            break;
        case 'B':
        case 'b':
            mask |= 2;
            break;
        case 'A':
        case 'a':
            mask |= 1;
            break;
        default:
            break;
        }
    }
    return mask;
}

int TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483648 is exact as a float while INT_MAX is not, so the comparison is made with the
    // first value that no longer fits.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

void* ScannerAllocate(size_t size)
{
    if (size > s_ScannerMemoryLimit - s_ScannerMemoryUsed)
        return nullptr;
    // Sixteen bytes, more than the size needs, keep the caller's pointer on a 16-byte boundary
    // whenever the block is on one. They are not counted against the limit.
    void* memory = NORVA_MALLOC_NULL(kMemShader, size + 16);
    if (memory == nullptr)
        return nullptr;
    // The block's size sits in front of it, for the limit tests set.
    *static_cast<size_t*>(memory) = size;
    s_ScannerMemoryUsed += size;
    return static_cast<char*>(memory) + 16;
}

void* ScannerReallocate(void* memory, size_t size)
{
    if (memory == nullptr)
        return ScannerAllocate(size);
    // Old and new block both count during the copy: with a limit of 100, growing 40 bytes to 80
    // fails because only 60 are left. On failure the old block is untouched and still the caller's
    // to free.
    void* grown = ScannerAllocate(size);
    if (grown == nullptr)
        return nullptr;
    const size_t oldSize = *reinterpret_cast<size_t*>(static_cast<char*>(memory) - 16);
    std::memcpy(grown, memory, oldSize < size ? oldSize : size);
    ScannerFree(memory);
    return grown;
}

void ScannerFree(void* memory)
{
    if (memory == nullptr)
        return;
    char* block = static_cast<char*>(memory) - 16;
    s_ScannerMemoryUsed -= *reinterpret_cast<size_t*>(block);
    NORVA_FREE(kMemShader, block);
}

void SetScannerMemoryLimit(size_t bytes) { s_ScannerMemoryLimit = bytes; }
}
