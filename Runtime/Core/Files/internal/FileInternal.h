// Test access to File: the pause between open attempts.
#pragma once

typedef void (*FileRetrySleepFunction)(double seconds);

// Replaces the pause between open retries (SleepSeconds by default); null restores it.
void SetFileOpenRetrySleepForTests(FileRetrySleepFunction sleep);
