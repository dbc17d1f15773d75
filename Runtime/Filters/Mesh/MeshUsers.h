// The two user lists of a mesh: the object users told by message and the
// intermediate renderers told by call.
#pragma once

#include "Runtime/Objects/UserList.h"

class Mesh;
class Object;

// The mesh's lists are the engine's user lists.
template<class T>
using MeshUserNode = UserListNode<T>;
template<class T>
using MeshUserList = UserList<T>;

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
