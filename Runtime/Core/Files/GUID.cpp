// GUID creation from the kernel's random source, and the engine's text form.
#include "Runtime/Core/Files/GUID.h"

#include <cstring>
#include <sys/random.h>

NorvaGUID CreateGUID()
{
    unsigned char bytes[16] = {};
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    // RFC 4122 version 4, variant 10xx, as the platform's generator makes them.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    NorvaGUID guid;
    memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

std::string GUIDToString(const uint32_t data[4])
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kDigits[(data[word] >> (4 * nibble)) & 0xF];
    }
    return text;
}

std::string GUIDToString(const NorvaGUID& guid) { return GUIDToString(guid.data); }
