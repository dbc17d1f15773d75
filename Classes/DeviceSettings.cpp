// Device identification.
#include "Classes/DeviceSettings.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include "Classes/EngineHooks.h"
#include "Classes/NorvaAppController.h"
#include "Platform/App/Device.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Text/IOSSystemFontTable.h"

namespace
{
// Answers what device this is: its model, generation, screen density, names and identifiers. The
// model string leads to a generation number, and that number selects the density and the scaling
// of the render resolution. Results are worked out on first use and kept in these variables, whose
// strings back the pointers the getters return. Setting another model or resetting the cache
// therefore has to clear the derived values too, and a pointer obtained earlier must not be used
// after that.
std::string s_Model, s_DeviceName, s_SystemName, s_SystemVersion, s_VendorIdentifier, s_UniqueIdentifier;
bool s_HaveModel = false, s_HaveNames = false;
// 0 means not worked out yet, and also a model that isn't recognised; such a model is looked up
// again at each call.
int s_Generation = 0;
// Any negative value means not known, so a generation without a density is looked up again as
// well.
float s_DPI = -1.0f;

// The number after the comma of a model string ("iPad4,7" gives 7).
int MinorNumber(const std::string& model)
{
    const size_t comma = model.find(',');
    return comma == std::string::npos ? 0 : std::atoi(model.c_str() + comma + 1);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void ReadNames()
{
    if (s_HaveNames)
        return;
    utsname name{};
    if (uname(&name) == 0)
    {
        s_DeviceName = name.nodename;
        s_SystemName = name.sysname;
    }
    // The version the shell reports (a setting), not the kernel's.
    s_SystemVersion = ShellDevice::Current().systemVersion();
    // Set even if uname failed, so the device and system names then stay as they were until the
    // cache is reset.
    s_HaveNames = true;
}

std::string NewUUID()
{
    std::random_device random;
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    // Marks the random bytes as a version 4 UUID: the high half of byte 6 becomes 4 and the top
    // two bits of byte 8 become 10. For example, AB turns into 4B in byte 6, and FF into BF in
    // byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 dashes and the terminator.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
                  bytes[13], bytes[14], bytes[15]);
    return text;
}
}

bool IsUUIDString(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Lower-case digits are refused, in keeping with the upper-case form NewUUID writes.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
            return false;
    }
    return true;
}

const char* GetDeviceModel()
{
    // A flag rather than a test for an empty string, so that a failed uname isn't tried again at
    // each call.
    if (!s_HaveModel)
    {
        utsname name{};
        s_Model = uname(&name) == 0 ? name.machine : "";
        s_HaveModel = true;
    }
    return s_Model.c_str();
}

int GetDeviceGenerationForModel(const std::string& m)
{
    // The minor number splits families that share a major number: "iPhone5,2" gives 13 and
    // "iPhone5,3" gives 17, while "iPad4,3", "iPad4,6" and "iPad4,7" give 19, 20 and 23.
    const int n = MinorNumber(m);
    if (m == "iPhone2,1")
        return 3;
    if (StartsWith(m, "iPhone3,"))
        return 8;
    if (StartsWith(m, "iPhone4,"))
        return 11;
    if (StartsWith(m, "iPhone5,"))
        return n < 3 ? 13 : 17;
    if (StartsWith(m, "iPhone6,"))
        return 18;
    if (StartsWith(m, "iPhone7,2"))
        return 21;
    if (StartsWith(m, "iPhone7,1"))
        return 22;
    if (m == "iPod1,1")
        return 4;
    if (m == "iPod2,1")
        return 5;
    if (m == "iPod3,1")
        return 6;
    if (m == "iPod4,1")
        return 9;
    if (StartsWith(m, "iPod5,"))
        return 14;
    if (m == "iPad1,1")
        return 7;
    if (StartsWith(m, "iPad2,"))
        return n < 5 ? 10 : 15;
    if (StartsWith(m, "iPad3,"))
        return n < 4 ? 12 : 16;
    if (StartsWith(m, "iPad4,"))
        return n < 4 ? 19 : n <= 6 ? 20 : 23;
    if (StartsWith(m, "iPad5,") && n >= 3)
        return 24;
    // These broad prefixes must come after the exact models, or they would catch them first. They
    // take models not listed above, such as "iPad5,1", whose minor number is below 3.
    if (StartsWith(m, "iPhone"))
        return 10001;
    if (StartsWith(m, "iPad"))
        return 10002;
    if (StartsWith(m, "iPod"))
        return 10003;
    return 0;
}

int GetDeviceGeneration()
{
    if (s_Generation == 0)
        s_Generation = GetDeviceGenerationForModel(GetDeviceModel());
    return s_Generation;
}

float GetDeviceDPIForGeneration(int g)
{
    switch (g)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 15:
        return 163.0f;
    case 7:
    case 10:
        return 132.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 10001:
    case 10003:
        return 326.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 10002:
        return 264.0f;
    case 22:
        return 401.0f;
    default:
        return -1.0f;
    }
}

float GetDeviceDPI()
{
    if (s_DPI < 0.0f)
        s_DPI = GetDeviceDPIForGeneration(GetDeviceGeneration());
    return s_DPI;
}

void QueryTargetResolutionFor(int t, int generation, int screenWidth, int screenHeight, int& width, int& height)
{
    // These three settings are fixed sizes and ignore the screen.
    if (t == 5 || t == 6 || t == 7)
    {
        width = t == 5 ? 320 : t == 6 ? 640 : 768;
        height = t == 5 ? 480 : t == 6 ? 960 : 1024;
        return;
    }
    float factor = 1.0f;
    if (t == 3)
        factor = generation == 8 ? 0.6f : generation == 7 ? 0.5f : 0.75f;
    else if (t == 4)
        factor = generation == 8 ? 0.8f : generation == 7 ? 0.75f : 1.0f;
    // The fraction is cut off: setting 3 on generation 21 with a 750 by 1334 screen gives 562 by
    // 1000, from 562.5 and 1000.5.
    width = int(factor * float(screenWidth));
    height = int(factor * float(screenHeight));
}

void QueryTargetResolution(int& width, int& height)
{
    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    QueryTargetResolutionFor(GetAppDisplaySettings().targetResolution, GetDeviceGeneration(), screenWidth, screenHeight, width,
                             height);
}

const char* GetDeviceName()
{
    ReadNames();
    return s_DeviceName.c_str();
}
const char* GetSystemName()
{
    ReadNames();
    return s_SystemName.c_str();
}
const char* GetSystemVersion()
{
    ReadNames();
    return s_SystemVersion.c_str();
}

// Looks in memory, then in the file in the documents directory, and makes a new identifier if
// neither has one. The file is what keeps the identifier the same from one run to the next.
const char* GetVendorIdentifier()
{
    if (!s_VendorIdentifier.empty())
        return s_VendorIdentifier.c_str();
    const std::string documents = GetUserDocumentsDirectory();
    const std::string path = documents.empty() ? std::string() : AppendPathName(documents, "vendorIdentifier");
    std::string stored;
    // The whole file must be one UUID. A trailing line break makes it 37 characters long, and the
    // identifier is then replaced.
    if (!path.empty() && ReadWholeFileToString(stored, path) && IsUUIDString(stored))
    {
        s_VendorIdentifier = stored;
        return s_VendorIdentifier.c_str();
    }
    s_VendorIdentifier = NewUUID();
    if (!path.empty())
        WriteBufferToFile(s_VendorIdentifier.data(), s_VendorIdentifier.size(), path);
    return s_VendorIdentifier.c_str();
}

std::string HardwareAddressDigest()
{
    // The first interface with a hardware address that is not the loopback one.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return std::string();
    std::string text;
    for (const ifaddrs* entry = interfaces; entry != nullptr && text.empty(); entry = entry->ifa_next)
    {
        // Entries may come without an address, so that is tested before the family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6)
            continue;
        char address[18];
        std::snprintf(address, sizeof(address), "%02X:%02X:%02X:%02X:%02X:%02X", link->sll_addr[0], link->sll_addr[1],
                      link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
        text = address;
    }
    // The list can be freed here because the address was copied into text.
    freeifaddrs(interfaces);
    uint8_t digest[16];
    // An empty result tells GetDeviceUniqueIdentifier to fall back on the vendor identifier.
    if (text.empty() || !ComputeMD5(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), digest))
        return std::string();
    // Each step writes two digits and a terminator, which the next step overwrites; the last one
    // lands in hex[32].
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

const char* GetDeviceUniqueIdentifier()
{
    if (s_UniqueIdentifier.empty())
    {
        // The device's own version decides, also before the app environment was read.
        if (!IsVersionAtLeast(GetSystemVersion(), "7.0"))
            s_UniqueIdentifier = HardwareAddressDigest();
        // Taken from system version 7.0 on, and below it when no hardware address could be
        // digested.
        if (s_UniqueIdentifier.empty())
            s_UniqueIdentifier = GetVendorIdentifier();
    }
    return s_UniqueIdentifier.c_str();
}
// Unlike the other getters this one answers null, so callers must test it before using it as a
// string.
const char* GetAdvertisingIdentifier() { return nullptr; }
bool IsAdvertisingTrackingEnabled() { return false; }

// The model must not be null. The flag stops GetDeviceModel from replacing it with the machine
// name, and the generation and density are dropped because they follow from the model.
void SetDeviceModel(const char* model)
{
    s_Model = model;
    s_HaveModel = true;
    s_Generation = 0;
    s_DPI = -1.0f;
}

// The stored vendor identifier file is left alone, so a valid one is read back at the next
// request.
void ResetDeviceSettingsCache()
{
    s_Model.clear();
    s_VendorIdentifier.clear();
    s_UniqueIdentifier.clear();
    s_HaveModel = s_HaveNames = false;
    s_Generation = 0;
    s_DPI = -1.0f;
}
