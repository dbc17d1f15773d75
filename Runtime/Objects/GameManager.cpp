// The GameManager family: registration, names, the manager-table clean-up
// on destruction and the "Base" type-tree node.
#include "Runtime/Objects/GameManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

GameManager::~GameManager()
{
    for (int slot = 0; slot < kManagerCount; slot++)
        if (GetManagerContext().m_Managers[slot] == this)
            SetManagerInContext(slot, nullptr);
}

const char* LevelGameManager::GetName() const
{
    return ClassIDToString(GetClassID()).c_str();
}

const char* GlobalGameManager::GetName() const
{
    return ClassIDToString(GetClassID()).c_str();
}

void TransferGameManagerBase(TypeTreeTransfer& transfer, const char* typeName)
{
    transfer.BeginField("Base", typeName, nullptr, 0);
    transfer.EndField();
}

namespace
{}

void LevelGameManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    Transfer(transfer);
}

void GlobalGameManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    Transfer(transfer);
}

void RegisterClass_GameManager()
{
    if (GetClassRTTI(0) == nullptr)
        RegisterClass_Object();
    RegisterClass(9, 0, "GameManager", sizeof(GameManager), nullptr, true);
}

void RegisterClass_LevelGameManager()
{
    if (GetClassRTTI(9) == nullptr)
        RegisterClass_GameManager();
    RegisterClass(3, 9, "LevelGameManager", sizeof(LevelGameManager), nullptr, true);
}

void RegisterClass_GlobalGameManager()
{
    if (GetClassRTTI(9) == nullptr)
        RegisterClass_GameManager();
    RegisterClass(6, 9, "GlobalGameManager", sizeof(GlobalGameManager), nullptr, true);
}

Object* GetManagerIfPresent(int index)
{
    return GetManagerFromContext(index);
}
