// Environment-backed stand-ins for the language list, reachability, the
// capture-permission prompts and the URL opener.
#include "Platform/Services/SystemServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <mutex>
#include <thread>
#include <vector>

// Answers language, network and capture-access queries from environment variables, and also starts
// URL openers, writes log prints and counts sounds. A capture request is either answered at once
// from the setting or waits in a shared list until AnswerCaptureAccess takes it out. Both ways go
// through AnswerCaptureAccessNow, which stores the decision and then calls back. The capture state
// and the sound counts have a mutex each, and the capture callbacks run with theirs released.
extern char** environ;

namespace
{
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool NamesLanguage(const std::string& value)
{
    // "C.UTF-8" is turned down by its first two characters, as a form of the C locale.
    return !value.empty() && value != "C" && value != "POSIX" && value.compare(0, 2, "C.") != 0;
}
}

std::string GetFirstPreferredLanguage()
{
    const std::string list = Environment("LANGUAGE");
    const std::string first = list.substr(0, list.find(':'));
    if (NamesLanguage(first))
        return first;
    // The first variable that is not empty settles it, even when it names no language: LC_ALL=C
    // with LANG=de_DE gives an empty string.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const std::string value = Environment(name);
        if (!value.empty())
            return NamesLanguage(value) ? value : std::string();
    }
    return std::string();
}

bool GetInternetReachabilityFlags(uint32_t& flags)
{
    const std::string setting = Environment("NORVA_REACHABILITY");
    if (setting == "unknown")
        return false;
    if (setting == "none")
        flags = 0;
    else if (setting == "carrier")
        flags = kReachabilityReachable | kReachabilityCellular;
    else
        flags = kReachabilityReachable;
    return true;
}

int ReachabilityFromFlags(bool available, uint32_t flags)
{
    if (!available || (flags & kReachabilityReachable) == 0)
        return 0;
    // The cellular flag is tested before the connection-required one, so 0x40006 gives 1, while
    // 0x6 gives 0 and 0x2 gives 2.
    if ((flags & kReachabilityCellular) != 0)
        return 1;
    return (flags & kReachabilityConnectionRequired) != 0 ? 0 : 2;
}

int GetInternetReachability()
{
    uint32_t flags = 0;
    const bool available = GetInternetReachabilityFlags(flags);
    return ReachabilityFromFlags(available, flags);
}

namespace
{
// Camera and microphone, indexed by kind - 1; answers may come on any thread.
struct CaptureAccessState
{
    std::mutex mutex;
    int status[2] = {-1, -1}; // -1: not asked yet, the setting decides
    bool answersWait = false;
    struct Waiting
    {
        int kind;
        CaptureAccessAnswer answer;
        void* userData;
    };
    std::vector<Waiting> waiting;
};

CaptureAccessState& CaptureAccess()
{
    // Never freed, so an answer coming from another thread while statics are destroyed still finds
    // the mutex alive.
    static CaptureAccessState* s_State = new CaptureAccessState();
    return *s_State;
}

bool ValidCaptureKind(int kind) { return kind == 1 || kind == 2; }

// The decision is kept before the requester hears it.
void AnswerCaptureAccessNow(int kind, bool granted, CaptureAccessAnswer answer, void* userData)
{
    if (ValidCaptureKind(kind))
    {
        CaptureAccessState& s = CaptureAccess();
        // The lock ends with this block: std::mutex is not recursive, and the callback may itself
        // read the status or make another request.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.status[kind - 1] = granted ? 1 : 2;
    }
    answer(userData, granted);
}

bool UserGrants(int kind)
{
    const char* setting = std::getenv("NORVA_CAPTURE_ACCESS");
    if (setting == nullptr)
        return true;
    // Commas at both ends let whole entries match wherever they stand: "camera,microphone" becomes
    // ",camera,microphone,", while "cameras" does not match ",camera,".
    const std::string list = std::string(",") + setting + ",";
    return list.find(kind == 1 ? ",camera," : ",microphone,") != std::string::npos;
}
}

void RequestCaptureAccess(int kind, CaptureAccessAnswer answer, void* userData)
{
    CaptureAccessState& s = CaptureAccess();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (ValidCaptureKind(kind) && s.answersWait)
        {
            s.waiting.push_back({kind, answer, userData});
            return;
        }
    }
    AnswerCaptureAccessNow(kind, UserGrants(kind), answer, userData);
}

int GetCaptureAccessStatus(int kind)
{
    if (!ValidCaptureKind(kind))
        return 2;
    CaptureAccessState& s = CaptureAccess();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int status = s.status[kind - 1];
    if (status >= 0)
        return status;
    return std::getenv("NORVA_CAPTURE_ACCESS") == nullptr ? 1 : 0;
}

void SetCaptureAccessStatus(int kind, int status)
{
    if (!ValidCaptureKind(kind))
        return;
    CaptureAccessState& s = CaptureAccess();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Storing -1 makes the kind undecided again, so its status is once more read off the setting.
    s.status[kind - 1] = status;
}

void SetCaptureAccessAnswersWait(bool wait)
{
    CaptureAccessState& s = CaptureAccess();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Requests already waiting stay in the list when this is turned off; only AnswerCaptureAccess
    // takes them out.
    s.answersWait = wait;
}

bool AnswerCaptureAccess(int kind, bool granted)
{
    CaptureAccessState& s = CaptureAccess();
    // Matches are collected here under the lock and answered after it, since
    // AnswerCaptureAccessNow takes the same mutex. A request that a callback makes while answers
    // wait stays for the next call.
    std::vector<CaptureAccessState::Waiting> answered;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (size_t i = 0; i < s.waiting.size();)
        {
            if (s.waiting[i].kind == kind)
            {
                answered.push_back(s.waiting[i]);
                s.waiting.erase(s.waiting.begin() + long(i));
            }
            else
                ++i;
        }
    }
    for (const CaptureAccessState::Waiting& w : answered)
        AnswerCaptureAccessNow(kind, granted, w.answer, w.userData);
    return !answered.empty();
}

int OpenURLWithSystem(const std::string& url, bool waitForExit)
{
    // A leading dash would reach the opener as one of its options.
    if (url.empty() || url[0] == '-')
        return -1;
    std::string opener = Environment("NORVA_URL_OPENER");
    if (opener.empty())
        opener = "xdg-open";
    char* argv[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    if (waitForExit)
    {
        int status = 0;
        waitpid(child, &status, 0);
    }
    else
    {
        // An exited child stays a zombie until it is waited for. The thread copies the process ID
        // because this function may return before the child ends.
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
    }
    return child;
}

void WriteSystemLogV(const char* format, va_list args)
{
    const char* path = std::getenv("NORVA_SYSTEM_LOG");
    if (path == nullptr || *path == '\0')
    {
        vsyslog(LOG_USER | LOG_INFO, format, args);
        return;
    }
    // Opened and closed for each print, so the text is handed to the file before returning; a
    // print is dropped when the file cannot be opened.
    if (FILE* log = std::fopen(path, "a"))
    {
        std::vfprintf(log, format, args);
        std::fclose(log);
    }
}

namespace
{
std::mutex s_SoundMutex;
std::vector<std::pair<int, int>> s_SoundPlays;
}

void PlaySystemSound(int soundID)
{
    std::lock_guard<std::mutex> lock(s_SoundMutex);
    for (std::pair<int, int>& entry : s_SoundPlays)
        if (entry.first == soundID)
        {
            ++entry.second;
            return;
        }
    s_SoundPlays.emplace_back(soundID, 1);
}

int GetSystemSoundPlayCount(int soundID)
{
    std::lock_guard<std::mutex> lock(s_SoundMutex);
    for (const std::pair<int, int>& entry : s_SoundPlays)
        if (entry.first == soundID)
            return entry.second;
    return 0;
}
