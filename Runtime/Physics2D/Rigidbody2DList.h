// The manager's intrusive lists of rigid bodies: a node sits in the rigid body,
// a head node (without owner) in the manager; linking never allocates.
#pragma once

class Rigidbody2D;

class Rigidbody2DListNode
{
public:
    explicit Rigidbody2DListNode(Rigidbody2D* owner = nullptr)
        : m_Prev(this)
        , m_Next(this)
        , m_Owner(owner)
    {
    }
    ~Rigidbody2DListNode() { Unlink(); }
    Rigidbody2DListNode(const Rigidbody2DListNode&) = delete;
    Rigidbody2DListNode& operator=(const Rigidbody2DListNode&) = delete;

    bool IsLinked() const { return m_Next != this; }
    void Unlink()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = this;
    }
    // Appends this node at the end of the list whose head is given.
    void InsertBefore(Rigidbody2DListNode& head)
    {
        Unlink();
        m_Next = &head;
        m_Prev = head.m_Prev;
        head.m_Prev->m_Next = this;
        head.m_Prev = this;
    }
    // Unlinks every node of the list whose head this is.
    void UnlinkAll()
    {
        while (IsLinked())
            m_Next->Unlink();
    }

    Rigidbody2DListNode* Next() const { return m_Next; }
    Rigidbody2D* GetOwner() const { return m_Owner; }

private:
    Rigidbody2DListNode* m_Prev;
    Rigidbody2DListNode* m_Next;
    Rigidbody2D* m_Owner;
};
