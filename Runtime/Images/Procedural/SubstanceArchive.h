// SubstanceArchive (class 184): the package bytes of procedural graphs, and the
// linked binaries of prototypes that single-material links keep for next time.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/TransferBase.h"

class ProceduralMaterial;
struct ProceduralHandle;
struct ProceduralLinkerHandle;

// One linked binary and the kit handle made from it, shared by the materials
// of one link batch.
struct LinkedSubstanceData
{
    void* binary = nullptr;
    size_t size = 0;
    ProceduralHandle* handle = nullptr;
    uint32_t count = 0;
    bool ownedByArchive = false;
};

class SubstanceArchive : public NamedObject
{
    DECLARE_ENGINE_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    // Creates and destroys the procedural system with the class.
    static void InitializeClass();
    static void CleanupClass();

    const uint8_t* GetPackageData() const { return m_PackageData.data(); }
    size_t GetPackageSize() const { return m_PackageData.size(); }
    void SetPackageData(std::vector<uint8_t> data) { m_PackageData = std::move(data); }

    bool HasLinkedBinary(const std::string& prototype) const;
    const void* GetLinkedBinary(const std::string& prototype, size_t* size) const;
    bool SaveLinkedBinary(const std::string& prototype, const void* data, size_t size);

private:
    friend void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
    struct Binary
    {
        void* data = nullptr;
        size_t size = 0;
    };

    std::vector<uint8_t> m_PackageData;
    bool m_PushedToLinker = false;
    std::set<std::string> m_LinkedPrototypes;
    std::map<std::string, Binary> m_LinkedBinaries;
};

// Every live procedural material whose package is this archive.
void FindProceduralMaterialsOfArchive(SubstanceArchive* archive, std::vector<ProceduralMaterial*>& out);
// Links a batch of materials into one shared kit handle; failures mark the
// materials they concern broken.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
// Re-describes every texture's output in the layout its texture needs; 0 or
// the kit's error code.
int ShuffleOutputs(ProceduralLinkerHandle* linker, ProceduralMaterial& material);
