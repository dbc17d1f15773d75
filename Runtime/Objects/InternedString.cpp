// Interned strings: common-string sharing and the counted heap copies.
#include "Runtime/Objects/InternedString.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/EngineClassList.h"

// Common strings are told apart from heap copies by bit 0: they sit at even addresses.
alignas(4) const char InternedString::kEmpty[] = "";

namespace
{
// Header word before the text: count in the low 16 bits, label in the high 16.
const uint32_t kMaxRefCount = 0xFFFF;

uint32_t* HeaderOf(uintptr_t word) { return reinterpret_cast<uint32_t*>((word & ~uintptr_t(1)) - sizeof(uint32_t)); }

// The copies a batch release holds back on this thread, or null outside one.
thread_local std::vector<uint32_t*>* t_BatchFreed = nullptr;

void FreeCopy(uint32_t* header) { NORVA_FREE(static_cast<MemLabelId>(*header >> 16), header); }

// The common strings: the empty string and the engine class names (managers
// and components are named after their class). Kept as 16-aligned copies: a
// literal may sit at an odd address, which would read as a heap copy.
struct CommonString
{
    alignas(16) char text[48];
};

// Every loaded object's name is looked up here: a hash table, and the
// longest entry's length so that longer names skip hashing.
struct CommonStringTable
{
    std::unordered_map<std::string_view, const CommonString*> map;
    size_t longest = 0;
    // Bit (length) of lengthsByFirstChar[c] is set when an entry of that
    // length starts with c: most other names are refused without hashing.
    uint64_t lengthsByFirstChar[256] = {};
};

const CommonStringTable& CommonStrings()
{
    static const CommonStringTable* table = []() {
        auto* result = new CommonStringTable();
        auto* map = &result->map;
        const std::span<const EngineClassInfo> list = GetEngineClassList();
        const size_t count = list.size();
        map->reserve(count);
        CommonString* storage = new CommonString[count];
        for (size_t i = 0; i < count; i++)
        {
            std::strncpy(storage[i].text, list[i].name, sizeof(storage[i].text) - 1);
            storage[i].text[sizeof(storage[i].text) - 1] = '\0';
            map->emplace(std::string_view(storage[i].text), &storage[i]);
            const size_t length = std::strlen(storage[i].text);
            result->longest = std::max(result->longest, length);
            result->lengthsByFirstChar[static_cast<unsigned char>(storage[i].text[0])] |= uint64_t(1) << length;
        }
        return result;
    }();
    return *table;
}
}

const char* InternedString::FindCommonString(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return kEmpty;
    const CommonStringTable& table = CommonStrings();
    const size_t length = strnlen(text, table.longest + 1);
    if (length > table.longest || ((table.lengthsByFirstChar[static_cast<unsigned char>(text[0])] >> length) & 1) == 0)
        return nullptr;
    auto found = table.map.find(std::string_view(text, length));
    return found != table.map.end() ? found->second->text : nullptr;
}

InternedString::InternedString(const InternedString& other)
    : m_Word(reinterpret_cast<uintptr_t>(kEmpty))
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

int InternedString::GetRefCount() const { return (m_Word & 1) ? (int)(*HeaderOf(m_Word) & kMaxRefCount) : 0; }

void InternedString::Release()
{
    if (m_Word & 1)
    {
        uint32_t* header = HeaderOf(m_Word);
        *header -= 1;
        if ((*header & kMaxRefCount) == 0)
        {
            if (t_BatchFreed != nullptr)
                t_BatchFreed->push_back(header);
            else
                FreeCopy(header);
        }
    }
    m_Word = reinterpret_cast<uintptr_t>(kEmpty);
}

InternedString::BatchRelease::BatchRelease()
    : m_Outermost(t_BatchFreed == nullptr)
{
    if (m_Outermost)
        t_BatchFreed = new std::vector<uint32_t*>();
}

InternedString::BatchRelease::~BatchRelease()
{
    if (!m_Outermost)
        return;
    std::vector<uint32_t*>* freed = t_BatchFreed;
    t_BatchFreed = nullptr;
    // A block freed later is handed out earlier: freed from the top down, they come back from the bottom up.
    std::sort(freed->begin(), freed->end(), [](const uint32_t* a, const uint32_t* b) { return a > b; });
    for (uint32_t* header : *freed)
        FreeCopy(header);
    delete freed;
}
