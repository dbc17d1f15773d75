// The scripted-input format: its kind table, one generic line parser over it and
// the file read.
#include "Runtime/Input/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/Input/KeyNames.h"

namespace
{
// Turns a text of timed input events into InputScriptEvent records, stopping at the first bad
// line. LoadInputScript reads the file into memory, ParseInputScript cuts it into lines, and
// ParseLine splits a line into tokens, checks the tick and finds the row for the kind.
// ParseArgument then takes one token for each letter of that row and fills the next free slot of
// the values. The row's function reads those slots back by fixed index, so its letters and its
// function must be changed together. Events keep a pointer into this table, which lives as long as
// the program.
constexpr InputScriptKind kKinds[] = {
    {"touch", "itff", "FINGER began|moved|stationary|ended|canceled X Y",
     [](InputScriptTarget& t, const InputScriptValues& v) { t.Touch(v.ints[0], v.ints[1], v.floats[0], v.floats[1]); }},
    {"mouse", "bmff", "BUTTON down|move|up X Y",
     [](InputScriptTarget& t, const InputScriptValues& v) { t.Mouse(v.ints[0], v.ints[1], v.floats[0], v.floats[1]); }},
    {"key", "kd", "NAME down|up", [](InputScriptTarget& t, const InputScriptValues& v) { t.Key(v.ints[0], v.ints[1] != 0); }},
    {"text", "s", "\"TEXT\"", [](InputScriptTarget& t, const InputScriptValues& v) { t.Text(v.text); }},
    {"accel", "fff", "X Y Z",
     [](InputScriptTarget& t, const InputScriptValues& v) { t.Acceleration(v.floats[0], v.floats[1], v.floats[2]); }},
    {"keyboard", "y", "return|cancel", [](InputScriptTarget& t, const InputScriptValues& v) { t.KeyboardKey(v.ints[0]); }},
};

// A row's values must fit the value record.
constexpr bool FitsValues(const InputScriptKind& kind)
{
    // Counts slots as ParseArgument uses them: "itff" needs two ints and two floats, "fff" three
    // floats. A quoted text goes to its own string and takes neither.
    int ints = 0, floats = 0;
    for (const char* a = kind.arguments; *a != '\0'; ++a)
    {
        if (*a == 'f')
            ++floats;
        else if (*a != 's')
            ++ints;
    }
    return ints <= InputScriptValues::kMaxInts && floats <= InputScriptValues::kMaxFloats;
}
constexpr bool AllFitValues()
{
    for (const InputScriptKind& kind : kKinds)
        if (!FitsValues(kind))
            return false;
    return true;
}
// ParseArgument stores without a bounds check, so this build-time test is what keeps a longer row
// from writing past the arrays.
static_assert(AllFitValues(), "an input script kind has more values than InputScriptValues holds");

const int kMaxInteger = 1023;      // fingers and buttons
// Nine digits, so a tick fits an int and passes the length limit in ParseInteger.
const int kMaxTick = 100000000;    // as --frames
const float kMaxCoordinate = 1e6f; // pixels or g

// The position of a name in these three arrays is the number delivered to the target, so their
// order must match TouchPhase, InputScriptMousePhase and InputScriptKeyboardKey: "up" is 2, as
// kInputScriptMouseUp.
const char* const kTouchPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
const char* const kMousePhases[] = {"down", "move", "up"};
const char* const kKeyboardKeys[] = {"return", "cancel"};

// Counting '\r' as space lets lines that end in CR LF parse like those that end in LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Token
{
    std::string text;
    // Kept because the quotes are stripped from text: without it a quoted "#" would look like a
    // comment and a quoted number like a bare one.
    bool quoted = false;
};

// Splits a line into tokens; a token that starts with '"' runs to the next
// unescaped '"' and takes \" and \\ as its only escapes.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (IsSpace(line[i]))
        {
            ++i;
            continue;
        }
        Token token;
        // Only a quote at the start of a token opens a quoted text; inside a bare token it is an
        // ordinary character.
        if (line[i] == '"')
        {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                const char c = line[i++];
                if (c == '"')
                {
                    closed = true;
                    break;
                }
                if (c == '\\')
                {
                    // The end of the line is tested first, so a backslash as last character is an
                    // error and not a read past the text. The escaped character is then taken
                    // literally and cannot close the text.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
                    {
                        error = "only \\\" and \\\\ are escapes in a quoted text";
                        return false;
                    }
                    token.text.push_back(line[i++]);
                }
                else
                    token.text.push_back(c);
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
            // Refuses "a"b, which would otherwise split silently into two tokens.
            if (i < line.size() && !IsSpace(line[i]))
            {
                error = "a quoted text must be followed by a space";
                return false;
            }
        }
        else
        {
            while (i < line.size() && !IsSpace(line[i]))
                token.text.push_back(line[i++]);
        }
        // An empty quoted text is pushed too, so text "" counts as one argument.
        tokens.push_back(std::move(token));
    }
    return true;
}

// Takes unsigned decimal numbers from low to high. strtol alone would accept a sign or leading
// space, so those are refused first; "007" gives 7, while "12a" fails because the parse stops
// before the end.
bool ParseInteger(const std::string& text, int low, int high, int& out)
{
    if (text.empty() || text.size() > 10 || text[0] == '+' || text[0] == '-' || text[0] == ' ')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The range is checked on the long, before the cast could cut it down to an int.
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

// Signs, fractions and exponents are allowed: "-1.5e2" gives -150. A word such as "abc" fails
// because strtod consumes nothing and end stays at its first character.
bool ParseNumber(const std::string& text, float& out)
{
    if (text.empty() || text.size() > 32 || IsSpace(text[0]))
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Hexadecimal, infinite or not-a-number values are no coordinates.
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate ||
        text.find_first_of("xXnN") != std::string::npos)
        return false;
    out = float(value);
    return true;
}

// The match is exact, case included; the result is the index in names, and out is left alone on
// failure.
template<size_t N>
bool ParseName(const std::string& text, const char* const (&names)[N], int& out)
{
    for (size_t i = 0; i < N; ++i)
        if (text == names[i])
        {
            out = int(i);
            return true;
        }
    return false;
}

const InputScriptKind* FindKind(const std::string& name)
{
    for (const InputScriptKind& kind : kKinds)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

std::string KindNames()
{
    std::string names;
    for (const InputScriptKind& kind : kKinds)
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
    return names;
}

// One argument of letter kind from token into values; false with the reason.
bool ParseArgument(char kind, const Token& token, InputScriptValues& values, int& ints, int& floats, std::string& error)
{
    // Key names may be quoted because some contain a space, such as "left shift", which would
    // otherwise become two tokens.
    if (token.quoted && kind != 's' && kind != 'k')
    {
        error = "'" + token.text + "' is quoted";
        return false;
    }
    // The integer-like cases leave their result here and break to the shared store at the bottom;
    // numbers and texts return early and so use up no int slot.
    int integer = 0;
    switch (kind)
    {
    case 'i':
        if (!ParseInteger(token.text, 0, kMaxInteger, integer))
        {
            error = "'" + token.text + "' is no whole number from 0 to " + std::to_string(kMaxInteger);
            return false;
        }
        break;
    case 'b':
        if (!ParseInteger(token.text, 0, kMouseButtonCount - 1, integer))
        {
            error = "'" + token.text + "' is no mouse button (0 to " + std::to_string(kMouseButtonCount - 1) + ")";
            return false;
        }
        break;
    case 't':
        if (!ParseName(token.text, kTouchPhases, integer))
        {
            error = "'" + token.text + "' is no touch phase (began, moved, stationary, ended, canceled)";
            return false;
        }
        break;
    case 'm':
        if (!ParseName(token.text, kMousePhases, integer))
        {
            error = "'" + token.text + "' is no mouse phase (down, move, up)";
            return false;
        }
        break;
    case 'y':
        if (!ParseName(token.text, kKeyboardKeys, integer))
        {
            error = "'" + token.text + "' is no keyboard key (return, cancel)";
            return false;
        }
        break;
    case 'k':
        // Cheap to repeat for each key, since tables already built are left as they are.
        InitializeKeyNameTables();
        integer = StringToKey(token.text);
        // StringToKey answers 0 for an unknown name, so 0 cannot serve as a key code here.
        if (integer == 0)
        {
            error = "'" + token.text + "' is no key name";
            return false;
        }
        break;
    case 'd':
        if (token.text != "down" && token.text != "up")
        {
            error = "'" + token.text + "' is neither down nor up";
            return false;
        }
        integer = token.text == "down" ? 1 : 0;
        break;
    case 'f':
        // Parsed straight into the next float slot; the counter moves on only after success.
        if (!ParseNumber(token.text, values.floats[floats]))
        {
            error = "'" + token.text + "' is no number (finite, at most 1e6 in size)";
            return false;
        }
        ++floats;
        return true;
    case 's':
        if (!token.quoted)
        {
            error = "the text '" + token.text + "' must be quoted";
            return false;
        }
        values.text = token.text;
        return true;
    default:
        // Reached when a row uses a letter that has no case above. FitsValues counts such a letter
        // as an int, so the build does not catch it.
        error = "bad argument kind";
        return false;
    }
    // For "5 touch 2 moved 10 20" the finger 2 lands in ints[0], the phase 1 in ints[1], and the
    // coordinates in floats[0] and floats[1].
    values.ints[ints++] = integer;
    return true;
}

// Parses one line into event. True with empty set means a blank or comment line, whose event the
// caller must not keep.
bool ParseLine(const std::string& line, int lineNumber, int previousTick, InputScriptEvent& event, bool& empty,
               std::string& error)
{
    std::vector<Token> tokens;
    if (!Tokenize(line, tokens, error))
        return false;
    // A comment must be the first thing on its line; a '#' after an event is just an extra token
    // and fails the count below.
    empty = tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#');
    if (empty)
        return true;
    if (tokens[0].quoted || !ParseInteger(tokens[0].text, 0, kMaxTick, event.afterTick))
    {
        error = "'" + tokens[0].text + "' is no tick (a whole number from 0)";
        return false;
    }
    // Equal ticks pass, so several events can share one tick and stay in script order.
    if (event.afterTick < previousTick)
    {
        error = "tick " + std::to_string(event.afterTick) + " comes before the previous line's " + std::to_string(previousTick);
        return false;
    }
    if (tokens.size() < 2)
    {
        error = "an event kind must follow the tick (" + KindNames() + ")";
        return false;
    }
    event.kind = tokens[1].quoted ? nullptr : FindKind(tokens[1].text);
    if (event.kind == nullptr)
    {
        error = "unknown event kind '" + tokens[1].text + "' (" + KindNames() + ")";
        return false;
    }
    // One letter is one token, after the tick and the kind: touch has four letters and so needs
    // six tokens.
    const size_t count = std::strlen(event.kind->arguments);
    if (tokens.size() != count + 2)
    {
        error = std::string(event.kind->name) + " takes " + event.kind->usage;
        return false;
    }
    // Running slot counters for the whole line, advanced by ParseArgument.
    int ints = 0, floats = 0;
    for (size_t i = 0; i < count; ++i)
        if (!ParseArgument(event.kind->arguments[i], tokens[i + 2], event.values, ints, floats, error))
            return false;
    event.line = lineNumber;
    return true;
}
}

std::span<const InputScriptKind> GetInputScriptKinds() { return kKinds; }

// Appends to out without clearing it, so a caller who wants just this script's events passes an
// empty vector.
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& out, std::string& error)
{
    int lineNumber = 0;
    int previousTick = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Counted before anything is skipped, so blank and comment lines keep the numbers in error
        // texts true to the file.
        ++lineNumber;
        const std::string line = text.substr(start, end - start);
        // Steps over the newline. A final newline therefore adds no extra line, and a last line
        // without one puts start past the size and ends the loop.
        start = end + 1;
        // strtol and strtod stop at a NUL, so a number followed by one and more characters would
        // pass as complete.
        if (line.find('\0') != std::string::npos)
        {
            error = "line " + std::to_string(lineNumber) + ": a NUL character";
            return false;
        }
        // A fresh event for each line, so no value of the previous line remains in unused slots.
        InputScriptEvent event;
        bool empty = false;
        std::string reason;
        if (!ParseLine(line, lineNumber, previousTick, event, empty, reason))
        {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
        if (empty)
            continue;
        previousTick = event.afterTick;
        out.push_back(std::move(event));
    }
    return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputScriptEvent>& out, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        // Checked before appending, so the text never grows beyond the limit; a file of exactly
        // that size is accepted.
        if (text.size() + got > kMaxInputScriptBytes)
        {
            std::fclose(file);
            error = "'" + path + "' is larger than " + std::to_string(kMaxInputScriptBytes) + " bytes";
            return false;
        }
        text.append(buffer, got);
    }
    // fread returns 0 both at the end and on an error. The stream has to be asked which it was
    // before it is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!ParseInputScript(text, out, error))
    {
        error = "'" + path + "' " + error;
        return false;
    }
    return true;
}
