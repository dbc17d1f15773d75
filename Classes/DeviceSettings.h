// The device's answers to the engine: model and generation, density, the
// rendering size of the target-resolution setting, names and identifiers.
// Each is computed once and kept; the advertising values are asked each time.
#pragma once

#include <string>

// The machine's model string (uname's machine on this platform).
const char* GetDeviceModel();
// Generation number of a model string (0 for unknown ones).
int GetDeviceGenerationForModel(const std::string& model);
int GetDeviceGeneration();
// Density of a generation; -1 for one without a known density.
float GetDeviceDPIForGeneration(int generation);
float GetDeviceDPI();
// Rendering size for a targetResolution value on a screen of the given pixel size.
void QueryTargetResolutionFor(int targetResolution, int generation, int screenWidth, int screenHeight, int& width, int& height);
// The same for the player setting and the main display.
void QueryTargetResolution(int& width, int& height);
const char* GetDeviceName();
const char* GetSystemName();
// The shell's version (ShellDevice::systemVersion, a setting), not the kernel's.
const char* GetSystemVersion();
// A random UUID kept in the documents folder ("vendorIdentifier"); made on first use.
const char* GetVendorIdentifier();
// From 7.0 the vendor identifier; before, the MD5 (32 lower-case hexadecimal
// digits) of the first non-loopback interface's hardware address as
// "%02X:%02X:%02X:%02X:%02X:%02X", else the vendor identifier.
const char* GetDeviceUniqueIdentifier();
// That digest alone; "" when no such interface has a hardware address.
std::string HardwareAddressDigest();
// No advertising service on this platform: null and false.
const char* GetAdvertisingIdentifier();
bool IsAdvertisingTrackingEnabled();
// Stands in another machine name; the generation and density follow it (tests).
void SetDeviceModel(const char* model);
// Forgets the kept answers (tests).
void ResetDeviceSettingsCache();
// Is text a UUID in upper-case 8-4-4-4-12 form?
bool IsUUIDString(const std::string& text);
