// The device identifier the native plug-ins report: a random identifier made on
// first use and kept in a private file, so that it stays the same over runs.
#pragma once

#include <string>

// The identifier's file: NORVA_DEVICE_ID_PATH when set, else
// ~/.local/share/norva/device-id.
std::string GetDeviceIdentifierPath();

// The kept identifier (36 characters, lower-case hexadecimal groups 8-4-4-4-12),
// made and written (mode 0600) when the file is missing or does not hold one;
// "" when it can be neither read nor written.
std::string GetDeviceIdentifier();
