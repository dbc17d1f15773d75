// The last few answers to a question asked over and over whose answer never
// changes for its key (a class's relation to another, a type object's class):
// a handful kept, usually per thread, the oldest making room for the next.
#pragma once

template<class Key, class Value, int Count>
class RecentAnswers
{
public:
    const Value* Find(const Key& key) const
    {
        for (const Entry& entry : m_Entries)
            if (entry.used && entry.key == key)
                return &entry.value;
        return nullptr;
    }

    const Value& Remember(const Key& key, const Value& value)
    {
        Entry& entry = m_Entries[m_Next];
        m_Next = (m_Next + 1) % Count;
        entry = {key, value, true};
        return entry.value;
    }

private:
    struct Entry
    {
        Key key{};
        Value value{};
        bool used = false;
    };
    Entry m_Entries[Count];
    int m_Next = 0;
};
