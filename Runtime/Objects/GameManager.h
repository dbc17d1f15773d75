// GameManager (class 9) and its two families: GlobalGameManager (6, one per
// project, loaded with the global settings) and LevelGameManager (3, one per level).
#pragma once

#include <type_traits>
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/EngineClass.h"

class TypeTreeTransfer;

// The "Base" node of a manager family: a field of the family's class name with
// Object's (empty) fields inside. Every manager's type tree begins with it.
void TransferGameManagerBase(TypeTreeTransfer& transfer, const char* typeName);

class GameManager : public Object
{
    DECLARE_ENGINE_CLASS(GameManager, Object)

public:
    GameManager(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    // Clears every slot of the global manager table that holds this manager.
    ~GameManager() override;

    // Overridden by the network manager and the master-server interface only.
    virtual void OnApplicationQuitting() {}
    virtual void UpdateNetworking() {}
};

class LevelGameManager : public GameManager
{
    DECLARE_ENGINE_CLASS(LevelGameManager, GameManager)

public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode)
        : GameManager(label, mode)
    {
    }

    // The binary forms add nothing; the type tree adds the "Base" node.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            TransferGameManagerBase(transfer, "LevelGameManager");
        else
            Super::Transfer(transfer);
    }
    // Named after its class.
    const char* GetName() const override;
    // The type tree opens "Base" of the class name; the binary forms add nothing.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
};

class GlobalGameManager : public GameManager
{
    DECLARE_ENGINE_CLASS(GlobalGameManager, GameManager)

public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode)
        : GameManager(label, mode)
    {
    }

    // The binary forms add nothing; the type tree adds the "Base" node.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            TransferGameManagerBase(transfer, "GlobalGameManager");
        else
            Super::Transfer(transfer);
    }
    const char* GetName() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
};

// The manager in that slot of the global manager table, or null.
Object* GetManagerIfPresent(int index);
