// IndexFreeList: small integer handles handed out from 1 upwards, freed handles
// reused last-freed-first. Element i of the array holds the next free index after i.
#pragma once

class IndexFreeList
{
public:
    IndexFreeList();
    ~IndexFreeList();
    IndexFreeList(const IndexFreeList&) = delete;
    IndexFreeList& operator=(const IndexFreeList&) = delete;

    int Allocate();
    void Free(int index);

private:
    void Append(int value);

    int* m_Data;
    int m_Size;
    int m_Capacity;
    int m_Head;
};
