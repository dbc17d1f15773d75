// What the managed Application reads from the platform: the language number, the
// writable folders and the process-ending diagnostics.
#pragma once

#include <cstdint>
#include <string>

// The number of a language code by its first two characters; 40 for none.
int SystemLanguageFromCode(const std::string& code);
// Decided once from the first preferred language, then kept.
int GetSystemLanguage();
// The folder, made with its parents when missing; "" for an empty folder or one
// that cannot be made.
std::string MakeWritableFolder(const std::string& folder);
// 0 prints and crashes, 1 reports a fatal error and ends the process, 2 aborts;
// any other mode does nothing.
void CommitSuicide(int mode);
// The platform number scripts read; the hosts that exercise desktop behaviour set
// another one, and a negative number brings back the player's own.
void SetReportedPlatform(int platform);
