// Four neighbour links (left, right, top, bottom) between terrain objects that
// clear themselves when either side goes: each object remembers who links to
// it, and its end unlinks both directions.
#pragma once

#include <algorithm>
#include <vector>

// T holds a public NeighbourLinks<T> member named neighbourLinks.
template<class T>
class NeighbourLinks
{
public:
    NeighbourLinks() = default;
    NeighbourLinks(const NeighbourLinks&) = delete;
    NeighbourLinks& operator=(const NeighbourLinks&) = delete;

    T* Get(int side) const { return m_Neighbours[side]; }

    void Set(T& self, int side, T* neighbour)
    {
        T* previous = m_Neighbours[side];
        if (previous == neighbour)
            return;
        if (previous != nullptr)
        {
            std::vector<T*>& from = previous->neighbourLinks.m_LinkedFrom;
            from.erase(std::find(from.begin(), from.end(), &self));
        }
        m_Neighbours[side] = neighbour;
        if (neighbour != nullptr)
            neighbour->neighbourLinks.m_LinkedFrom.push_back(&self);
    }

    // Both directions: self's own links and every link to self.
    void UnlinkAll(T& self)
    {
        for (int side = 0; side < 4; ++side)
            Set(self, side, nullptr);
        const std::vector<T*> from = m_LinkedFrom;
        for (T* other : from)
            for (int side = 0; side < 4; ++side)
                if (other->neighbourLinks.m_Neighbours[side] == &self)
                    other->neighbourLinks.Set(*other, side, nullptr);
    }

private:
    T* m_Neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
    // One entry per link to this object (a neighbour on two sides counts twice).
    std::vector<T*> m_LinkedFrom;
};
