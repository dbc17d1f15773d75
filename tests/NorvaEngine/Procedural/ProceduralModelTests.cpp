// The managed procedural material and texture API inside the engine: scripts
// use a material made by a test-only internal call through NorvaEngine.dll.
#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
// Fills in the fields these tests need. The type defaults to 1, so only an input of another type,
// such as the enum below, has to name it.
SubstanceInput Input(const char* name, int internalType, int type = 1)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.type = type;
    input.flags = 0;
    return input;
}

// Creates an object in the order the engine needs: allocate, assign an instance ID, then reset to
// defaults. Callers set their own values afterwards, since a reset after that could undo them.
template<class T>
T* Make()
{
    T* object = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(object);
    object->Reset();
    return object;
}

// Builds a material with three inputs and one generated texture entirely in native code, so no
// asset file is needed, and returns its wrapper to the script.
ScriptingObjectPtr ProceduralTestNative_MakeMaterial()
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    SubstanceInput choice = Input("e", 4, kSubstancePropertyEnum);
    // The values 5 and 7 differ from their positions 0 and 1, so mixing up an index and a value
    // shows.
    choice.enumValues = {{5, "five"}, {7, "seven"}};
    material->GetInputs() = {Input("f", 0), choice, Input("pair", 1)};
    material->SetReadable(true);
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetName("out");
    texture->SetFormat(1);
    texture->UpdateRuntimeFormat();
    // The link is made in both directions: the texture knows its material here, and the material
    // lists the texture on the next line.
    texture->SetSubstanceMaterial(material);
    material->GetTextureReferences() = {PPtr<ProceduralTexture>(texture)};
    // Width 4, height 3 and four bytes per pixel: 48 bytes.
    std::vector<uint8_t> pixels(4 * 3 * 4);
    // Each byte holds its own index, 0 to 47, so none repeats and a misplaced pixel is visible.
    // Column 1 of row 2 in this buffer starts at (2 * 4 + 1) * 4 = 36 and holds 36, 37, 38, 39.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    SubstanceTextureOutput output;
    // The output only borrows the buffer, which is freed when this function returns, so the upload
    // has to happen before that.
    output.pixels = pixels.data();
    output.width = 4;
    output.height = 3;
    output.mipCount = 1;
    texture->UploadSubstanceOutput(output);
    return ObjectToScriptingObject(material);
}

const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.ProceduralTestNative::MakeMaterial", ProceduralTestNative_MakeMaterial),
};
// The test call creates procedural materials and textures, so its module names theirs as a
// dependency.
const char* const kDependencies[] = {"proceduralmaterials"};
const ModuleDescription kTestCallsModule = {
    .name = "procedural-model-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};

// Starts the host once for the whole program, so the tests below share it and need no fixture of
// their own.
const ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ObjectModelHostEnvironment(NORVA_PROCEDURAL_MANAGED_DIR, "ProceduralScenarios"));

TEST(ManagedProcedural, UnknownNamesReadZeroAndMinusOne)
{
    EXPECT_EQ(RunScenario("ProceduralScenarios", "UnknownNamesReadDefaults"), "");
}

TEST(ManagedProcedural, LoadTimeGenerationSetsTheLoadingBehaviour)
{
    EXPECT_EQ(RunScenario("ProceduralScenarios", "LoadTimeGenerationSetsTheLoadingBehaviour"), "");
}

TEST(ManagedProcedural, InputsChangeAndDescribeThemselves)
{
    EXPECT_EQ(RunScenario("ProceduralScenarios", "InputsChangeAndDescribeThemselves"), "");
}

TEST(ManagedProcedural, GeneratedTexturesGiveTheirPixels)
{
    EXPECT_EQ(RunScenario("ProceduralScenarios", "GeneratedTexturesGiveTheirPixels"), "");
}
}

// Registers the module so that scripts can call MakeMaterial.
NORVA_REGISTER_MODULE(ProceduralModelTestCalls, kTestCallsModule)
