// The helpers' own rules: string conversion paths, method searches, generic and
// list classes, array layout from the runtime, constructors.
#include <gtest/gtest.h>
#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "HostTestEnvironment.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/ScriptingHelpers.h"

TEST(ScriptingStrings, FastAndRuntimeConversionsGiveTheSameText)
{
    // The texts cover the empty string, lengths of 256 and 257, and characters outside ASCII. Each
    // must survive the round trip, whichever conversion handles it.
    const std::string ascii256(256, 'a');
    const std::string ascii257(257, 'b');
    // Six characters but nine bytes of UTF-8, as the accented letter takes two and the euro sign
    // three. A conversion that mixed up bytes and characters would change its length.
    const std::string accented = "caf\xC3\xA9 \xE2\x82\xAC"; // "café €"
    for (const std::string& text : {std::string(), ascii256, ascii257, accented, std::string("x")})
        EXPECT_EQ(ScriptingStringToStdString(CreateScriptingStringFromStdString(text)), text);
    EXPECT_EQ(ScriptingStringToStdString(nullptr), "");

    // The fourth byte starts as zero and ends the string for the comparison below, even if the
    // copy writes just the three characters.
    char copy[4] = {};
    const uint16_t ascii[] = {'a', 'b', 'c'};
    // 0xE9 lies above 0x7F, so the copy has to answer false and leave such text to another
    // conversion.
    const uint16_t wide[] = {'a', 0xE9, 'c'};
    EXPECT_TRUE(CopyScriptingStringASCII(copy, ascii, 3));
    EXPECT_STREQ(copy, "abc");
    EXPECT_FALSE(CopyScriptingStringASCII(copy, wide, 3));
    // With a length of zero no character is looked at, so even this source succeeds.
    EXPECT_TRUE(CopyScriptingStringASCII(copy, wide, 0));
}

TEST(ScriptingStrings, CreatorsNeverAnswerNull)
{
    // The byte 0xFF cannot occur in UTF-8. The creator answers with an empty string for the whole
    // text and does not keep the readable part.
    ScriptingStringPtr invalid = CreateScriptingString("bad \xFF byte");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(mono_string_length(invalid), 0);
    ASSERT_NE(CreateScriptingString(nullptr), nullptr);
    // The length decides where the text ends, not the terminator: three of the six characters are
    // taken.
    EXPECT_EQ(ScriptingStringToStdString(CreateScriptingStringWithLength("abcdef", 3)), "abc");
    // No length is passed for this one, so the closing zero is what ends the text.
    const uint16_t utf16[] = {'h', 'i', 0};
    EXPECT_EQ(ScriptingStringToStdString(CreateScriptingStringFromUTF16(utf16)), "hi");
    ICallString argument{CreateScriptingString("four")};
    EXPECT_EQ(argument.GetLength(), 4);
    EXPECT_EQ(argument.ToUTF8(), "four");
}

// A count of -1 accepts any number of parameters, and a miss is a method whose IsNull is true. The
// flags narrow the search further, by parameter list, by static or instance, or by leaving out
// base classes.
TEST(ScriptingMethods, SearchFlagsAndHierarchy)
{
    ScriptingClassPtr overloads = HostScriptClass("Overloads");
    ScriptingClassPtr derived = HostScriptClass("DerivedOverloads");

    // Pick is overloaded, so the name alone would be ambiguous; the flag settles on the overload
    // without parameters.
    ScriptingMethod parameterless = FindScriptingMethod(overloads, "Pick", -1, kScriptingMethodNoParameters);
    ASSERT_FALSE(parameterless.IsNull());
    EXPECT_EQ(GetScriptingMethodParamCount(parameterless.method), 0);
    EXPECT_EQ(GetScriptingMethodParamCount(FindScriptingMethod(overloads, "Pick", 1, 0).method), 1);
    EXPECT_TRUE(FindScriptingMethod(overloads, "Pick", 2, 0).IsNull());
    // The open generic method is passed over for the callable one of the same name.
    ScriptingMethod generic = FindScriptingMethod(overloads, "Generic", -1, 0);
    ASSERT_FALSE(generic.IsNull());
    EXPECT_EQ(GetScriptingMethodParamCount(generic.method), 0);

    // Every Pick is static, so the same search fails or succeeds on this flag alone.
    EXPECT_TRUE(FindScriptingMethod(overloads, "Pick", -1, kScriptingMethodInstanceOnly).IsNull());
    EXPECT_FALSE(FindScriptingMethod(overloads, "Pick", -1, kScriptingMethodStaticOnly).IsNull());
    ScriptingMethod instance = FindScriptingMethod(HostScriptClass("Thrower"), "InstanceAnswer", -1, 0);
    EXPECT_TRUE(ScriptingMethodIsInstance(instance));
    EXPECT_FALSE(ScriptingMethodIsInstance(FindScriptingMethod(HostScriptClass("Thrower"), "Answer", -1, 0)));

    // Base classes are searched unless flag 8 says otherwise.
    EXPECT_TRUE(FindScriptingMethod(derived, "OnlyInBase", -1, 0).IsNull());
    EXPECT_FALSE(FindScriptingMethodInHierarchy(derived, "OnlyInBase", 0).IsNull());
    // The same lookup as the line before, which succeeds; the flag keeps it in the derived class,
    // where the method is not declared.
    EXPECT_TRUE(FindScriptingMethodInHierarchy(derived, "OnlyInBase", kScriptingMethodDontSearchBaseClasses).IsNull());
    EXPECT_TRUE(FindScriptingMethodInHierarchy(nullptr, "OnlyInBase", 0).IsNull());
    // The lookup by assembly climbs to base classes too, whereas the any-arity variant below stays
    // in the named class and finds nothing.
    EXPECT_FALSE(
        FindScriptingMethodInAssembly("MonoHostTestScripts.dll", "HostTests", "DerivedOverloads", "OnlyInBase", 0).IsNull());
    EXPECT_TRUE(FindScriptingMethodInAssembly("MonoHostTestScripts.dll", "HostTests", "NoClass", "OnlyInBase", 0).IsNull());
    EXPECT_TRUE(
        FindScriptingMethodInAssemblyAnyArity("MonoHostTestScripts.dll", "HostTests", "DerivedOverloads", "OnlyInBase").IsNull());
}

TEST(ScriptingClasses, GenericListsAndClassTraits)
{
    // Metadata names carry the number of type parameters after a backtick, so List<T> is found as
    // List`1.
    ScriptingClassPtr listDefinition = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
    ASSERT_NE(listDefinition, nullptr);
    EXPECT_TRUE(IsScriptingClassGeneric(listDefinition));
    EXPECT_TRUE(IsCoreLibraryGenericList(listDefinition));
    ScriptingFieldPtr size = GetListSizeField(listDefinition);
    ASSERT_NE(size, nullptr);
    // The size field must be a 32-bit integer for code that reads the length of a list straight
    // from it.
    EXPECT_EQ(GetScriptingTypeCode(GetScriptingFieldType(size)), MONO_TYPE_I4);
    // A class that is not a list gives null, so the result has to be checked before use.
    EXPECT_EQ(GetListSizeField(mono_get_string_class()), nullptr);
    EXPECT_FALSE(IsScriptingClassGeneric(mono_get_string_class()));

    EXPECT_TRUE(IsScriptingClassInterface(mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator")));
    EXPECT_TRUE(IsScriptingClassAbstract(mono_class_from_name(mono_get_corlib(), "System", "Array")));
    EXPECT_TRUE(IsScriptingClassValueType(mono_get_int32_class()));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(HostScriptClass("MyScript"), HostEngineClass("Object")));
    // Implementing an interface counts as being a subclass: String does not derive from
    // IComparable but implements it.
    EXPECT_TRUE(
        ScriptingClassIsSubclassOf(mono_get_string_class(), mono_class_from_name(mono_get_corlib(), "System", "IComparable")));
    // Class to System.Type and back must end at the same class pointer, because classes are
    // compared by pointer.
    EXPECT_EQ(GetScriptingClassFromSystemType(GetScriptingTypeObject(HostScriptClass("MyScript"))), HostScriptClass("MyScript"));
    EXPECT_EQ(GetScriptingClassFromSystemType(nullptr), nullptr);
    // The assembly name comes without ".dll", although lookups by assembly are given the name with
    // it.
    EXPECT_STREQ(GetScriptingClassAssemblyName(HostScriptClass("MyScript")), "MonoHostTestScripts");
    EXPECT_TRUE(
        IsPublicFieldAccess(GetScriptingFieldFlags(GetScriptingClassField(HostScriptClass("CountingConstructor"), "value"))));
    EXPECT_FALSE(IsPublicFieldAccess(GetScriptingFieldFlags(GetScriptingClassField(HostEngineClass("Object"), "m_InstanceID"))));
}

// The helpers work out element addresses themselves, so they are held against the runtime's own
// macro. For 4-byte elements, index 2 must lie 8 bytes after index 0.
TEST(ScriptingArrays, ElementAddressesFollowTheRuntimeLayout)
{
    ScriptingArrayPtr ints = CreateScriptingArray(mono_get_int32_class(), 4, 3);
    ASSERT_EQ(GetScriptingArrayLength(ints), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetScriptingArrayElementAddressSized(ints, i, 4), mono_array_addr_with_size(ints, 4, i));
    EXPECT_EQ(GetScriptingArrayLengthOrZero(nullptr), 0);

    ScriptingArrayPtr objects = CreateScriptingArray(mono_get_object_class(), sizeof(void*), 2);
    ScriptingObjectPtr value = reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString("element"));
    // Only index 1 is stored, so the null read from index 0 shows that the neighbouring slot was
    // not touched.
    SetScriptingArrayElementObject(objects, 1, value);
    EXPECT_EQ(GetScriptingArrayElementObject(objects, 1), value);
    EXPECT_EQ(GetScriptingArrayElementObject(objects, 0), nullptr);
    EXPECT_EQ(GetScriptingArrayElementSize(mono_object_get_class(reinterpret_cast<MonoObject*>(objects))),
              static_cast<int>(sizeof(void*)));

    // The length of an array with several dimensions is the total over all of them: 2 x 3 gives 6,
    // and 2 x 3 x 4 gives 24.
    ScriptingArrayPtr grid = CreateScriptingArray2D(mono_get_single_class(), 2, 3);
    EXPECT_EQ(GetScriptingArrayLength(grid), 6);
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(grid))), 2);
    EXPECT_EQ(GetScriptingArrayLength(CreateScriptingArray3D(mono_get_byte_class(), 2, 3, 4)), 24);
}

namespace
{
// Calls the runtime directly and not through ScriptingInvocation, so the array probes do not
// depend on the engine's argument checks. The array is a reference type, so its pointer is itself
// the argument, and the null target means a static method.
MonoObject* InvokeArrayProbe(const char* name, ScriptingArrayPtr array)
{
    void* arguments[1] = {array};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(mono_class_get_method_from_name(HostScriptClass("ArrayProbe"), name, 1), nullptr,
                                             arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    return result;
}
}

// Arrays for overwrite skip the zeroing only when large and free of references; whichever
// path makes them, scripts and the collector see ordinary arrays.
TEST(ScriptingArrays, ArraysForOverwriteAreOrdinaryArrays)
{
    // The size is in bytes and must be the real element size of the class. The description reads
    // "type|length|last element", as the script sees the array.
    struct Case
    {
        ScriptingClassPtr element;
        int size;
        int count;
        const char* description;
    };
    // This runtime's arrays have the layout the uncleared path writes.
    EXPECT_TRUE(ScriptingArraysForOverwriteSkipZeroing());
    ScriptingClassPtr texel = HostScriptClass("Texel");
    // In bytes the rows are 800000, 32, 4 MiB, 1200000 and 8, which puts arrays on both the zeroed
    // and the uncleared path.
    const Case cases[] = {
        {mono_get_int32_class(), 4, 200000, "System.Int32[]|200000|199999"},    // large: not zeroed
        {mono_get_int32_class(), 4, 8, "System.Int32[]|8|7"},                   // small: zeroed as usual
        {mono_get_int32_class(), 4, 1 << 20, "System.Int32[]|1048576|1048575"}, // offered huge pages
        {texel, 4, 300000, "HostTests.Texel[]|300000|HostTests.Texel"},
        {mono_get_double_class(), 8, 1, "System.Double[]|1|0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        ScriptingArrayPtr array = CreateScriptingArrayForOverwrite(c.element, c.size, c.count);
        ASSERT_NE(array, nullptr);
        // Must hold before the writes below, which trust the count to stay inside the array.
        ASSERT_EQ(GetScriptingArrayLength(array), c.count);
        EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(array)), mono_array_class_get(c.element, 1));
        EXPECT_EQ(GetScriptingArrayElementAddressSized(array, c.count - 1, c.size),
                  mono_array_addr_with_size(array, c.size, c.count - 1));
        auto* bytes = static_cast<uint8_t*>(GetScriptingArrayElementAddressSized(array, 0, c.size));
        // The contents of an array for overwrite are unspecified until written, so every byte is
        // set first. The double row then reliably describes its last element as 0.
        std::memset(bytes, 0, size_t(c.count) * size_t(c.size));
        if (c.element == mono_get_int32_class())
        {
            // Each element holds its own index, so the last one equals the count less one and the
            // sum is known.
            for (int i = 0; i < c.count; ++i)
                std::memcpy(bytes + size_t(i) * 4, &i, 4);
        }
        // A collection with the array held only here keeps it whole.
        mono_gc_collect(mono_gc_max_generation());
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(InvokeArrayProbe("Describe", array))),
                  c.description);
        if (c.element == mono_get_int32_class())
        {
            // The sum of 0 to n-1 is n(n-1)/2: 28 for 8 elements, and 19999900000 for 200000. The
            // latter does not fit in 32 bits, so the count is widened before multiplying.
            EXPECT_EQ(*static_cast<int64_t*>(mono_object_unbox(InvokeArrayProbe("Sum", array))),
                      int64_t(c.count) * (c.count - 1) / 2);
        }
    }

    // Elements that hold references are always zeroed: the collector scans them.
    ScriptingArrayPtr objects = CreateScriptingArrayForOverwrite(mono_get_object_class(), sizeof(void*), 100000);
    ASSERT_EQ(GetScriptingArrayLength(objects), 100000);
    EXPECT_TRUE(ScriptingObjectToBool(InvokeArrayProbe("AllNull", objects)));
    // A count of zero still gives a real array, whose length can be read.
    EXPECT_EQ(GetScriptingArrayLength(CreateScriptingArrayForOverwrite(mono_get_int32_class(), 4, 0)), 0);
}

TEST(ScriptingObjects, ConstructorsAndBooleans)
{
    ScriptingObjectPtr counting = ScriptingInstantiateObject(HostScriptClass("CountingConstructor"));
    // Read after the object was created, so the difference counts just the constructor run asked
    // for below.
    int before = ReadStaticInt(HostScriptClass("CountingConstructor"), "Constructed");
    ScriptingExceptionPtr exception = nullptr;
    RunScriptingDefaultConstructor(counting, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ReadStaticInt(HostScriptClass("CountingConstructor"), "Constructed"), before + 1);

    ScriptingObjectPtr throwing = ScriptingInstantiateObject(HostScriptClass("ThrowingConstructor"));
    RunScriptingDefaultConstructor(throwing, &exception);
    ASSERT_NE(exception, nullptr);
    // The exception arrives as the script threw it, not wrapped in another one.
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(exception))), "NotSupportedException");
    HostLog().Clear();
    // This variant has no exception argument; the log entry is the only sign that the constructor
    // failed.
    RunScriptingDefaultConstructorLogged(throwing);
    ASSERT_EQ(HostLog().Entries().size(), 1u);
    EXPECT_EQ(HostLog().Entries()[0].message, "NotSupportedException: ctor");

    bool yes = true;
    int one = 1;
    EXPECT_TRUE(ScriptingObjectToBool(BoxScriptingValue(mono_get_boolean_class(), &yes)));
    // A boxed 1 is not a boolean, and the helper does not treat other types as true or false by
    // their value; null is false as well.
    EXPECT_FALSE(ScriptingObjectToBool(BoxScriptingValue(mono_get_int32_class(), &one)));
    EXPECT_FALSE(ScriptingObjectToBool(nullptr));
}
