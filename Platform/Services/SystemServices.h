// Device services the player asks the operating system for, answered here from
// the process environment where the machine has no such service.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// The first entry of the user's preferred-language list ("" when there is none):
// the first name of LANGUAGE (colon-separated), else LC_ALL, LC_MESSAGES or LANG;
// "C" and "POSIX" name no language.
std::string GetFirstPreferredLanguage();

// Flags of a reachability query for any internet host.
enum ReachabilityFlags : uint32_t
{
    kReachabilityReachable = 0x2,
    kReachabilityConnectionRequired = 0x4,
    kReachabilityCellular = 0x40000,
};

// The setting NORVA_REACHABILITY: "none", "carrier", "lan" (also when unset) or
// "unknown" (the flags cannot be read: false).
bool GetInternetReachabilityFlags(uint32_t& flags);
// The code scripts read: 0 not reachable (also when a connection would be needed
// over another route than the cellular one), 1 through the cellular network, 2
// through the local network.
int ReachabilityFromFlags(bool available, uint32_t flags);
// The code of the query above.
int GetInternetReachability();

// Asks for camera (kind 1) or microphone (kind 2) access; answer runs once with
// the user's decision, which the kind's status then keeps. The setting
// NORVA_CAPTURE_ACCESS lists the kinds the user grants ("camera,microphone");
// unset grants both.
typedef void (*CaptureAccessAnswer)(void* userData, bool granted);
void RequestCaptureAccess(int kind, CaptureAccessAnswer answer, void* userData);
// The kind's status: 0 not yet determined, 1 granted, 2 denied. Before its first
// request a kind is granted when the setting is unset, undetermined otherwise.
int GetCaptureAccessStatus(int kind);
// Injection: a kind's status, and answers that wait until AnswerCaptureAccess
// gives them (from any thread) instead of coming at once.
void SetCaptureAccessStatus(int kind, int status);
void SetCaptureAccessAnswersWait(bool wait);
// Answers the waiting requests of the kind; false when none waits.
bool AnswerCaptureAccess(int kind, bool granted);

// Asks the desktop to open a URL: runs the program named by the setting
// NORVA_URL_OPENER ("xdg-open" when unset) with the URL as its one argument,
// never through a shell. Answers the child's process ID, or -1 when it could
// not start or the URL is empty or begins with "-" (it would read as an
// option). With waitForExit false the child is reaped in the background.
int OpenURLWithSystem(const std::string& url, bool waitForExit);

// Writes one print to the system log: syslog (user facility, info level), or
// appended to the file the setting NORVA_SYSTEM_LOG names.
void WriteSystemLogV(const char* format, va_list args);

// Plays one of the system's sounds (4095 is the vibration); here they are counted.
void PlaySystemSound(int soundID);
int GetSystemSoundPlayCount(int soundID);
