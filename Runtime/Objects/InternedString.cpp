// Interned strings: common-string sharing and the counted heap copies.
#include "Runtime/Objects/InternedString.h"

#include <cstring>
#include <map>
#include <string_view>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/EngineClassList.h"

// Common strings are told apart from heap copies by bit 0: they sit at even addresses.
alignas(4) const char InternedString::kEmpty[] = "";

namespace
{
// Header word before the text: count in the low 16 bits, label in the high 16.
const uint32_t kMaxRefCount = 0xFFFF;

uint32_t* HeaderOf(uintptr_t word)
{
    return reinterpret_cast<uint32_t*>((word & ~uintptr_t(1)) - sizeof(uint32_t));
}

// The common strings: the empty string and the engine class names (managers
// and components are named after their class). Kept as 16-aligned copies: a
// literal may sit at an odd address, which would read as a heap copy.
struct CommonString
{
    alignas(16) char text[48];
};

const std::map<std::string_view, const CommonString*>& CommonStrings()
{
    static const std::map<std::string_view, const CommonString*>* table = []() {
        auto* map = new std::map<std::string_view, const CommonString*>();
        size_t count = 0;
        const EngineClassInfo* list = GetEngineClassList(&count);
        CommonString* storage = new CommonString[count];
        for (size_t i = 0; i < count; i++)
        {
            std::strncpy(storage[i].text, list[i].name, sizeof(storage[i].text) - 1);
            storage[i].text[sizeof(storage[i].text) - 1] = '\0';
            map->emplace(std::string_view(storage[i].text), &storage[i]);
        }
        return map;
    }();
    return *table;
}
}

const char* InternedString::FindCommonString(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return kEmpty;
    const auto& table = CommonStrings();
    auto found = table.find(std::string_view(text));
    return found != table.end() ? found->second->text : nullptr;
}

InternedString::InternedString(const InternedString& other) : m_Word(reinterpret_cast<uintptr_t>(kEmpty))
{
    *this = other;
}

InternedString& InternedString::operator=(const InternedString& other)
{
    if (this == &other)
        return *this;
    if (other.m_Word & 1)
    {
        uint32_t* header = HeaderOf(other.m_Word);
        if ((*header & kMaxRefCount) == kMaxRefCount)
        {
            // The 16-bit count is full: take a copy of our own rather than wrap the count.
            Assign(other.c_str(), static_cast<MemLabelId>(*header >> 16));
            return *this;
        }
        *header += 1;
    }
    Release();
    m_Word = other.m_Word;
    return *this;
}

void InternedString::Assign(const char* text, MemLabelId label)
{
    if (const char* common = FindCommonString(text))
    {
        Release();
        m_Word = reinterpret_cast<uintptr_t>(common);
        return;
    }
    const size_t length = std::strlen(text);
    char* block = static_cast<char*>(NORVA_MALLOC(label, sizeof(uint32_t) + length + 1));
    *reinterpret_cast<uint32_t*>(block) = (static_cast<uint32_t>(label) << 16) | 1u;
    std::memcpy(block + sizeof(uint32_t), text, length + 1);
    Release();
    m_Word = reinterpret_cast<uintptr_t>(block + sizeof(uint32_t)) | 1;
}

int InternedString::GetRefCount() const
{
    return (m_Word & 1) ? (int)(*HeaderOf(m_Word) & kMaxRefCount) : 0;
}

void InternedString::Release()
{
    if (m_Word & 1)
    {
        uint32_t* header = HeaderOf(m_Word);
        *header -= 1;
        if ((*header & kMaxRefCount) == 0)
            NORVA_FREE(static_cast<MemLabelId>(*header >> 16), header);
    }
    m_Word = reinterpret_cast<uintptr_t>(kEmpty);
}
