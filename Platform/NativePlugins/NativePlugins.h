// The game's native plug-in commands as the executable exports them for the
// scripts' DllImport("__Internal"): each command is a NUL-terminated UTF-8 JSON
// object naming the command under "method".
#pragma once

extern "C"
{
    // Performs a command; malformed JSON and unknown commands are reported and
    // otherwise ignored.
    __attribute__((visibility("default"))) void nativeBingding(const char* json);
    // Answers a command at once: a JSON text in a malloc'd block that the caller
    // frees, or null for malformed JSON and unknown commands. "getMiei" answers
    // {"miei": <device identifier>}, "getSysLanguage" {"systemLanguage": <tag>}.
    __attribute__((visibility("default"))) char* nativeBingdingRet(const char* json);
}
