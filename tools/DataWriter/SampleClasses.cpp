// Transfer functions and registration of the data writer's sample classes.
#include "tools/DataWriter/SampleClasses.h"

#include <type_traits>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Fixes the serialized layout of three small classes and enters them in the class registry. Each
// Transfer visits the base class's fields before its own, and the order of the calls is the order
// of the fields in the data, so moving a line changes the format. On a binary read SampleImage
// goes on to find the bytes that its three numbers describe. Registration either records callbacks
// for a later registry start or registers the classes at once.
template<class TransferFunction>
void SampleAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Scale);
    TRANSFER(m_Enabled);
    // Pads after the bool, so that the reference starts on an aligned offset again.
    transfer.Align();
    TRANSFER_WITH_FLAGS(m_Reference, kStrongReferenceMetaFlag);
    TRANSFER(m_References);
    TRANSFER(m_Text);
}

IMPLEMENT_OBJECT_SERIALIZE(SampleAsset)

template<class TransferFunction>
void SampleImage::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_ImageKind);
    TRANSFER(m_ByteSize);
    TRANSFER(m_Offset);
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // Cleared before the early return below, so an object that is read again keeps no pointer
        // or stream range from its previous read.
        m_Data = nullptr;
        m_StreamInfo = StreamingInfo();
        // Only a serialized file has resource images beside it.
        if ((transfer.GetFlags() & kReadFromSerializedFile) == 0 || m_ImageKind < 0 || m_ImageKind >= kResourceImageKindCount)
            return;
        CachedBlockReader& reader = transfer.GetCachedReader();
        // Both lookups below work on the active image, so it is chosen first and cleared again
        // once the lookup is done.
        reader.SetActiveResourceImage(static_cast<ResourceImageKind>(m_ImageKind));
        if (m_ImageKind == kResourceImageStreamed)
            reader.GetResourceImageStreamInfo(m_Offset, m_ByteSize, m_StreamInfo);
        else
            m_Data = reader.FetchResourceImageData(m_Offset, m_ByteSize);
        reader.ClearActiveResourceImage();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SampleImage)

template<class TransferFunction>
void SampleManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
}

IMPLEMENT_OBJECT_SERIALIZE(SampleManager)

IMPLEMENT_ENGINE_CLASS(SampleAsset)
IMPLEMENT_ENGINE_CLASS(SampleImage)
IMPLEMENT_ENGINE_CLASS(SampleManager)

void RegisterSampleClassCallbacks()
{
    RegisterClassCallbacks(kClassSampleAsset, &SampleAsset::RegisterClassStatic, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassSampleImage, &SampleImage::RegisterClassStatic, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassSampleManager, &SampleManager::RegisterClassStatic, nullptr, nullptr, nullptr);
}

void RegisterSampleClasses()
{
    if (GetClassRTTI(kClassObject) == nullptr)
        RegisterClass_Object();
    SampleAsset::RegisterClassStatic();
    SampleImage::RegisterClassStatic();
    SampleManager::RegisterClassStatic();
    // Comes last, since the matrix has to cover the classes just registered.
    BuildDerivationMatrix();
}
