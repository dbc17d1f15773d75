// Users of an asset: intrusive doubly linked nodes that belong to the user,
// which links them in and out; the asset only walks its list. Meshes, sprites,
// physics lists and the animation assets (avatars, motions, controllers) all
// keep their users this way.
#pragma once

class Object;
struct MessageDescriptor;

template<class T>
class UserListNode
{
public:
    explicit UserListNode(T* owner = nullptr)
        : m_Prev(this)
        , m_Next(this)
        , m_Owner(owner)
    {
    }
    ~UserListNode() { Unlink(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    bool IsLinked() const { return m_Next != this; }
    void Unlink()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = this;
        m_Next = this;
    }
    // Moves the node to the end of the list whose root is given.
    void InsertBefore(UserListNode& root)
    {
        Unlink();
        m_Next = &root;
        m_Prev = root.m_Prev;
        root.m_Prev->m_Next = this;
        root.m_Prev = this;
    }

    T* GetOwner() const { return m_Owner; }
    void SetOwner(T* owner) { m_Owner = owner; }
    UserListNode* GetNext() const { return m_Next; }
    UserListNode* GetPrev() const { return m_Prev; }

private:
    UserListNode* m_Prev;
    UserListNode* m_Next;
    T* m_Owner;
};

// A list is its root node (owner null).
template<class T>
class UserList
{
public:
    UserList() = default;
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    void PushBack(UserListNode<T>& node) { node.InsertBefore(m_Root); }
    bool IsEmpty() const { return !m_Root.IsLinked(); }
    int Count() const
    {
        int count = 0;
        for (const UserListNode<T>* node = m_Root.GetNext(); node != &m_Root; node = node->GetNext())
            count += node->GetOwner() != nullptr ? 1 : 0;
        return count;
    }
    // Unlinks every node.
    void Clear()
    {
        while (m_Root.IsLinked())
            m_Root.GetNext()->Unlink();
    }
    // Calls f(owner) for each node in order. A cursor node walks with the call, so
    // a receiver may unlink itself or any other user (or clear the list) and the
    // walk neither skips a user still linked nor visits one removed.
    template<class F>
    void ForEach(F f)
    {
        UserListNode<T> cursor;
        cursor.InsertBefore(*m_Root.GetNext());
        Walk(cursor, f, true);
    }
    // The same, from the last user to the first.
    template<class F>
    void ForEachReverse(F f)
    {
        UserListNode<T> cursor;
        cursor.InsertBefore(m_Root);
        Walk(cursor, f, false);
    }

private:
    template<class F>
    void Walk(UserListNode<T>& cursor, F& f, bool forward)
    {
        while (cursor.IsLinked())
        {
            UserListNode<T>* node = forward ? cursor.GetNext() : cursor.GetPrev();
            if (node == &m_Root)
                return;
            // Step the cursor past the node before the call.
            if (forward)
                cursor.InsertBefore(*node->GetNext());
            else
                cursor.InsertBefore(*node);
            if (T* owner = node->GetOwner())
                f(*owner);
        }
    }

    UserListNode<T> m_Root;
};

typedef UserListNode<Object> ObjectUserNode;
typedef UserList<Object> ObjectUserList;

// The message to every user object, from the last linked to the first.
void SendMessageToUsers(ObjectUserList& users, const MessageDescriptor& message);
