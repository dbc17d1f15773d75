// Rich-text markup: the tags of a text turned into format changes that the
// layout applies when it reaches them. Markup is all or nothing: improperly
// nested tags leave the whole text literal.
#pragma once

#include <string>
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Text/TextFormatChange.h"

// Fills the list; scale multiplies the values of size tags.
void ParseFormatChanges(const UTF16String& text, TextFormatChanges& out, float scale);
// The tag word at position (updated to the '=', ' ' or '>' after it), or -1.
int MatchFormatTag(const UTF16String& text, int& position, bool& closing);
// An attribute word directly followed by '=' (position moves to it), or -1.
int MatchTagAttribute(const UTF16String& text, int& position);
// The value after the '=' at position, up to '>' (or a space); quotes dropped.
std::string ReadTagValue(const UTF16String& text, int& position, bool stopAtSpace);
ColorRGBA32 ParseTagColor(const std::string& value);
bool ValidateFormatNesting(const TextFormatChanges& changes);
void ParseQuadAttributes(const UTF16String& text, int& position, TextFormatChange& change);
