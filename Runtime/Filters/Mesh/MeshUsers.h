// The two user lists of a mesh: intrusive doubly linked nodes that belong to
// the user, which links them in and out; the mesh only walks them.
#pragma once

class Mesh;
class Object;

template<class T>
class MeshUserNode
{
public:
    explicit MeshUserNode(T* owner = nullptr)
        : m_Prev(this)
        , m_Next(this)
        , m_Owner(owner)
    {
    }
    ~MeshUserNode() { Unlink(); }
    MeshUserNode(const MeshUserNode&) = delete;
    MeshUserNode& operator=(const MeshUserNode&) = delete;

    bool IsLinked() const { return m_Next != this; }
    void Unlink()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = this;
        m_Next = this;
    }
    // Moves the node to the end of the list whose root is given.
    void InsertBefore(MeshUserNode& root)
    {
        Unlink();
        m_Next = &root;
        m_Prev = root.m_Prev;
        root.m_Prev->m_Next = this;
        root.m_Prev = this;
    }

    T* GetOwner() const { return m_Owner; }
    void SetOwner(T* owner) { m_Owner = owner; }
    MeshUserNode* GetNext() const { return m_Next; }

private:
    MeshUserNode* m_Prev;
    MeshUserNode* m_Next;
    T* m_Owner;
};

// A list is its root node (owner null).
template<class T>
class MeshUserList
{
public:
    MeshUserList() = default;
    ~MeshUserList() { Clear(); }
    MeshUserList(const MeshUserList&) = delete;
    MeshUserList& operator=(const MeshUserList&) = delete;

    void PushBack(MeshUserNode<T>& node) { node.InsertBefore(m_Root); }
    bool IsEmpty() const { return !m_Root.IsLinked(); }
    // Unlinks every node.
    void Clear()
    {
        while (m_Root.IsLinked())
            m_Root.GetNext()->Unlink();
    }
    // Calls f(owner) for each node in order; the next node is read before each
    // call, so the receiver may unlink itself.
    template<class F>
    void ForEach(F f)
    {
        MeshUserNode<T>* node = m_Root.GetNext();
        while (node != &m_Root)
        {
            MeshUserNode<T>* next = node->GetNext();
            f(*node->GetOwner());
            node = next;
        }
    }

private:
    MeshUserNode<T> m_Root;
};

// A transient user told when the mesh goes away or its bounds change (the
// render loop's intermediate renderers).
class MeshIntermediateUser
{
public:
    virtual void OnMeshDeleted(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;

protected:
    ~MeshIntermediateUser() = default;
};

typedef MeshUserNode<Object> MeshObjectUserNode;
typedef MeshUserNode<MeshIntermediateUser> MeshIntermediateUserNode;
