// The state of one shader parse, shared by the scanner, the grammar and the
// parse driver: input position and line, the error list, the tree being
// filled, the stack of render-state templates and what the grammar collects
// for the block it is inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Shaders/Tintscript/ParserShader.h"

class StackAllocator;
union TINTSCRIPTSTYPE;

namespace Tintscript
{
class ShaderErrors;

// A vector literal's four numbers.
struct ParserVector4
{
    float v[4];
};

struct ParseContext
{
    ParseContext(ShaderErrors& errors, ParserShader& shader, int platformIndex, StackAllocator& strings);
    ~ParseContext();

    // Current line handling; the counter never passes the largest int.
    void NextLine();
    void CountLines(const char* text, size_t length);
    // "#line N": the line becomes N (at most 255 digits are read).
    void SetLineFromDirective(const char* text);
    // The text of a "#warning" or "#error" line, from its first non-blank.
    void AddDirectiveMessage(const char* text, bool warning);

    // Strings handed from the scanner to the grammar live in the parse's
    // temporary allocator; the grammar frees what it consumed.
    char* CopyString(const char* text, size_t length);
    void FreeString(char* text);

    ParserShaderState& Top() { return stateStack.back(); }
    void PushState() { stateStack.push_back(stateStack.back()); }
    void PopState();

    void* scanner = nullptr;
    StackAllocator* strings;
    ShaderErrors& errors;
    ParserShader& shader;
    int platformIndex;
    int line = 1;
    int syntaxErrors = 0;
    bool scannerFailed = false;
    int commentDepth = 0;
    int commentReturnCondition = 0;

    std::vector<ParserShaderState> stateStack;

    // The sub-shader, pass, program and sub-program being parsed.
    std::vector<std::unique_ptr<ParserBasePass>> subShaderPasses;
    std::unique_ptr<ParserProgram> pendingPrograms[kParserProgramSlotCount];
    std::vector<ParserTextureStage> pendingStages;
    ParserTextureStage stage;
    std::unique_ptr<ParserProgram> program;
    std::unique_ptr<ParserSubProgram> subProgram; // null while a sub-program for another platform is read
    std::vector<std::string> keywords;
    std::unique_ptr<ParserGrabPass> grabPass;
    ParserChannelBindings bindChannels;
    ShaderTagMap* tags = nullptr; // where a tag block writes

    // The property being declared.
    std::vector<std::string> attributes;
    std::string propertyName;
    std::string propertyDescription;
    TextureDefault textureDefault;
};

// Records "Parse error: <message>" at the current line.
void ReportParseError(ParseContext& context, const char* message);

// The scanner's next token (0 at the end of input) with its value; a failure
// of the scanner's buffers ends the input with a parse error.
int NextToken(ParseContext& context, TINTSCRIPTSTYPE& value);
// Scans and parses the text: the grammar's result, or 1 when the scanner
// could not be set up (recorded as a parse error).
int ScanAndParse(ParseContext& context, const char* text, size_t length);

// Thrown by the scanner when its buffer handling fails.
struct ScannerFailure
{
    const char* message;
};
[[noreturn]] void ThrowScannerFailure(const char* message);
// The scanner proper (no failure handling).
int ScanToken(ParseContext& context, TINTSCRIPTSTYPE& value);
// The scanner's memory, in the shader label; null when a limit set for tests is reached.
void* ScannerAllocate(size_t size);
void* ScannerReallocate(void* memory, size_t size);
void ScannerFree(void* memory);

// A number token's value: the decimal text read to the nearest double, then
// to float; too large for a float gives an infinity.
float ParseNumber(const char* text, size_t length);
// OR of R 8, G 4, B 2, A 1 over the letters of a colour mask word.
int ColorMaskValue(const char* text);
// A float truncated towards zero into an int; NaN gives 0, values beyond the
// int range the nearest end.
int TruncateToInt(float value);

// Every token of a text up to the end of input (which is the last entry),
// for checks of the scanner on its own.
struct ScannedToken
{
    int token = 0;
    int code = 0;
    float number = 0.0f;
    std::string text;
    int line = 0;
};
std::vector<ScannedToken> ScanTokens(ParseContext& context, const char* text, size_t length);

// The grammar (0 accepted, 1 syntax error, 2 stack exhausted).
int ParseShader(ParseContext& context);
}
