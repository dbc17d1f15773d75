// Proves the C# tool chain: an mcs-built assembly runs in the embedded Mono
// runtime and calls a native internal call.
#include <gtest/gtest.h>
#include <mono/jit/jit.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>
#include <string>

namespace
{
int NativeTwice(int value) { return value * 2; }
}

TEST(MonoToolchain, AssemblyCallsInternalCallAndReturnsResult)
{
    // Null makes Mono read its default configuration.
    mono_config_parse(nullptr);
    MonoDomain* domain = mono_jit_init_version("NorvaToolchainProbe", "v4.0.30319");
    ASSERT_NE(domain, nullptr);

    // The name must match the managed declaration exactly, as namespace, class and method, and it
    // has to be registered before the managed code first calls it.
    mono_add_internal_call("Norva.Probe.Probe::NativeTwice", reinterpret_cast<const void*>(&NativeTwice));

    std::string path = std::string(NORVA_PROBE_ASSEMBLY);
    MonoAssembly* assembly = mono_domain_assembly_open(domain, path.c_str());
    ASSERT_NE(assembly, nullptr) << path;
    MonoImage* image = mono_assembly_get_image(assembly);
    MonoClass* klass = mono_class_from_name(image, "Norva.Probe", "Probe");
    ASSERT_NE(klass, nullptr);
    // The 2 is the parameter count, which is part of the lookup.
    MonoMethod* method = mono_class_get_method_from_name(klass, "AddThroughNative", 2);
    ASSERT_NE(method, nullptr);

    int a = 20, b = 2;
    // Value-type arguments are passed by address, and the null instance in the call below means a
    // static method.
    void* args[2] = {&a, &b};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // 20 doubled by the native function plus 2 gives 42; a plain sum would be 22.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);
}
