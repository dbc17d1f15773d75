#pragma once

// The AddressSanitizer options every program of the sanitizer build runs with
// (tests/Support/LeakSuppressions.cpp). A program that needs more defines its
// own __asan_default_options, starting from these.
//
// intercept_tls_get_addr=0: the sanitizer runtime records each module's dynamic
// thread-local block as __tls_get_addr hands it out and guesses its size. A
// block that malloc placed 16 bytes into a page is taken for an old glibc
// layout, and the two words before it (the allocator's own chunk header) are
// read as its start and size; the leak checker then scans that made-up range
// and crashes, or not, by where one small block landed. Unrecorded, such
// blocks are simply not scanned.
#define NORVA_ASAN_DEFAULT_OPTIONS "intercept_tls_get_addr=0"
