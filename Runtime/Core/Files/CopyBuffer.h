// The in-process copy buffer that stands in for the system clipboard.
#pragma once

#include <string>

std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
