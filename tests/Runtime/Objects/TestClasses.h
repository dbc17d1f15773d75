// Small engine classes for the object-model tests: the manager family's shape
// (0 <- 9 <- {3, 6}), concrete managers under them, and a plain concrete class.
#pragma once

#include <vector>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

// Records destructor calls so tests can see the order of events and destruction.
inline std::vector<int>& DestructionLog()
{
    static std::vector<int> s_Log;
    return s_Log;
}

template<int kClassID>
class TestObject : public Object
{
public:
    TestObject(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    ~TestObject() override { DestructionLog().push_back(kClassID); }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
};

enum TestClassIDs
{
    kTestLevelGameManager = 3,
    kTestTimeManager = 5,
    kTestGlobalGameManager = 6,
    kTestGameManager = 9,
    kTestEditorExtension = 18,
    kTestRenderSettings = 104,
};

// Registers the classes once (safe to call from every test).
inline void RegisterTestClasses()
{
    InitializeObjectSystem();
    RegisterClass_Object();
    RegisterClass(kTestGameManager, 0, "GameManager", sizeof(Object), nullptr, true);
    RegisterClass(kTestLevelGameManager, kTestGameManager, "LevelGameManager", sizeof(Object), nullptr, true);
    RegisterClass(kTestGlobalGameManager, kTestGameManager, "GlobalGameManager", sizeof(Object), nullptr, true);
    RegisterClass(kTestEditorExtension, 0, "EditorExtension", sizeof(TestObject<kTestEditorExtension>),
                  &NewObjectForFactory<TestObject<kTestEditorExtension>>, false);
    RegisterClass(kTestTimeManager, kTestGlobalGameManager, "TimeManager", sizeof(TestObject<kTestTimeManager>),
                  &NewObjectForFactory<TestObject<kTestTimeManager>>, false);
    RegisterClass(kTestRenderSettings, kTestLevelGameManager, "RenderSettings", sizeof(TestObject<kTestRenderSettings>),
                  &NewObjectForFactory<TestObject<kTestRenderSettings>>, false);
    BuildDerivationMatrix();
}
