// The GameManager family: registration, names, the manager-table clean-up
// on destruction and the "Base" type-tree node.
#include "Runtime/Objects/GameManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// Clears destroyed managers out of the global manager table and supplies the manager families'
// names and type-tree start. The destructor tests every slot, since one manager may sit in
// several.
GameManager::~GameManager()
{
    for (int slot = 0; slot < kManagerCount; slot++)
        if (GetManagerContext().m_Managers[slot] == this)
            SetManagerInContext(slot, nullptr);
}

// Asks for the object's own class ID, so a derived manager is named after its own class.
const char* LevelGameManager::GetName() const { return ClassIDToString(GetClassID()).c_str(); }

const char* GlobalGameManager::GetName() const { return ClassIDToString(GetClassID()).c_str(); }

void TransferGameManagerBase(TypeTreeTransfer& transfer, const char* typeName)
{
    // Opened and closed at once, so fields transferred afterwards become siblings of "Base" rather
    // than its children.
    transfer.BeginField("Base", typeName, nullptr, 0);
    transfer.EndField();
}

void LevelGameManager::TransferTypeTree(TypeTreeTransfer& transfer) { Transfer(transfer); }

void GlobalGameManager::TransferTypeTree(TypeTreeTransfer& transfer) { Transfer(transfer); }

IMPLEMENT_ENGINE_CLASS(GameManager)

IMPLEMENT_ENGINE_CLASS(LevelGameManager)

IMPLEMENT_ENGINE_CLASS(GlobalGameManager)

Object* GetManagerIfPresent(int index) { return GetManagerFromContext(index); }
