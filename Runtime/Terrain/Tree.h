// Tree (class 193): the component of a tree object outside any terrain's tree
// database; each time its mesh renderer is about to be drawn it writes the
// wind zones' wind at the renderer, in the tree's own space, as "_Wind".
#pragma once

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"

class Tree : public Component
{
    DECLARE_ENGINE_CLASS(Tree, Component)

public:
    Tree(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();
    // The renderer asks for "OnWillRenderObject".
    uint32_t CalculateSupportedMessages() override;
    void OnWillRenderObject();
};
