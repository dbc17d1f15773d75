// Text handling of GLES program texts: stage sections and default precision.
#pragma once

#include <string>

// The section between "#ifdef <name>" and its matching "#endif" (nested #if kept);
// rest becomes the text without the section and its two directives. Empty, and
// rest untouched, when there is no such section or it is never closed.
std::string ExtractIfdefSection(const char* name, const std::string& text, std::string& rest);
// The fragment text with a default precision statement after its leading
// preprocessor lines.
std::string InsertDefaultPrecision(const std::string& fragmentText, bool highp);
