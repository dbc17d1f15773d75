// Every internal call that NorvaEngine.dll declares is registered exactly once
// by the engine modules of the build (all of them are linked into this test).
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/tokentype.h>
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// The method implementation flag of an internal call (ECMA-335 II.23.1.11).
constexpr uint32_t kMethodImplInternalCall = 0x1000;

// Declared calls whose engine side has not landed yet. Remove a name once its
// module registers it.
const std::set<std::string> kNotYetBound = {};

// "Namespace.Outer/Inner", as the runtime looks internal calls up.
std::string FullClassName(MonoClass* klass)
{
    std::string name = mono_class_get_name(klass);
    MonoClass* outer = klass;
    while (MonoClass* nesting = mono_class_get_nesting_type(outer))
    {
        name = std::string(mono_class_get_name(nesting)) + "/" + name;
        outer = nesting;
    }
    const char* nameSpace = mono_class_get_namespace(outer);
    return nameSpace != nullptr && nameSpace[0] != '\0' ? std::string(nameSpace) + "." + name : name;
}

// Every method of the assembly marked as an internal call, by full name.
std::set<std::string> DeclaredInternalCalls(const char* path)
{
    std::set<std::string> names;
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path);
    if (assembly == nullptr)
        return names;
    MonoImage* image = mono_assembly_get_image(assembly);
    const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row < types; ++row) // row 0 is the module's <Module> type
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | (row + 1));
        if (klass == nullptr)
            continue;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implementationFlags = 0;
            mono_method_get_flags(method, &implementationFlags);
            if ((implementationFlags & kMethodImplInternalCall) != 0)
                names.insert(FullClassName(klass) + "::" + mono_method_get_name(method));
        }
    }
    return names;
}

std::map<std::string, int> RegisteredInternalCalls()
{
    std::map<std::string, int> counts;
    for (const ModuleDescription* module : GetRegisteredModules())
        for (const InternalCallEntry& call : module->internalCalls)
            ++counts[call.name];
    return counts;
}

class InternalCallScan : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        mono_config_parse(nullptr);
        mono_jit_init_version("Norva Internal Call Scan", "v4.0.30319");
        s_Declared = new std::set<std::string>(DeclaredInternalCalls(NORVA_ENGINE_ASSEMBLY));
    }

    static std::set<std::string>* s_Declared;
};

std::set<std::string>* InternalCallScan::s_Declared = nullptr;

TEST_F(InternalCallScan, FindsTheDeclarations)
{
    // A few calls the engine cannot do without.
    for (const char* name : {"NorvaEngine.Object::CompareBaseObjectsInternal", "NorvaEngine.Transform::INTERNAL_get_position",
                             "NorvaEngine.Random::get_seed"})
        EXPECT_EQ(s_Declared->count(name), 1u) << name;
    EXPECT_EQ(s_Declared->count("NorvaEngine.Object::GetInstanceID"), 0u);
}

TEST_F(InternalCallScan, EveryDeclaredCallIsRegistered)
{
    const std::map<std::string, int> registered = RegisteredInternalCalls();
    for (const std::string& name : *s_Declared)
    {
        if (kNotYetBound.count(name) != 0)
            continue;
        EXPECT_TRUE(registered.count(name) != 0) << "declared in NorvaEngine.dll but not registered: " << name;
    }
}

TEST_F(InternalCallScan, EveryCallIsRegisteredOnce)
{
    for (const auto& [name, count] : RegisteredInternalCalls())
        EXPECT_EQ(count, 1) << "registered " << count << " times: " << name;
}

TEST_F(InternalCallScan, TheNotYetBoundListIsCurrent)
{
    const std::map<std::string, int> registered = RegisteredInternalCalls();
    for (const std::string& name : kNotYetBound)
    {
        EXPECT_EQ(s_Declared->count(name), 1u) << "no longer declared, drop it from the list: " << name;
        EXPECT_EQ(registered.count(name), 0u) << "registered now, drop it from the list: " << name;
    }
}
}
