// Transfer functions and registration of the data writer's sample classes.
#include "tools/DataWriter/SampleClasses.h"

#include <type_traits>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TypeTreeRoot.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

template<class TransferFunction>
void SampleAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Scale);
    TRANSFER(m_Enabled);
    transfer.Align();
    TRANSFER_WITH_FLAGS(m_Reference, kStrongReferenceMetaFlag);
    TRANSFER(m_References);
    TRANSFER(m_Text);
}

void SampleAsset::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void SampleAsset::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void SampleAsset::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void SampleAsset::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

template<class TransferFunction>
void SampleImage::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_ImageKind);
    TRANSFER(m_ByteSize);
    TRANSFER(m_Offset);
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        m_Data = nullptr;
        m_StreamInfo = StreamingInfo();
        // Only a serialized file has resource images beside it.
        if ((transfer.GetFlags() & kReadFromSerializedFile) == 0 || m_ImageKind < 0 || m_ImageKind >= kResourceImageKindCount)
            return;
        CachedBlockReader& reader = transfer.GetCachedReader();
        reader.SetActiveResourceImage(static_cast<ResourceImageKind>(m_ImageKind));
        if (m_ImageKind == kResourceImageStreamed)
            reader.GetResourceImageStreamInfo(m_Offset, m_ByteSize, m_StreamInfo);
        else
            m_Data = reader.FetchResourceImageData(m_Offset, m_ByteSize);
        reader.ClearActiveResourceImage();
    }
}

void SampleImage::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void SampleImage::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void SampleImage::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void SampleImage::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

template<class TransferFunction>
void SampleManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
}

void SampleManager::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void SampleManager::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void SampleManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void SampleManager::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

namespace
{
    void RegisterClass_SampleAsset()
    {
        if (GetClassRTTI(130) == nullptr)
            RegisterClass_NamedObject();
        RegisterClass(kSampleAssetClassID, 130, "SampleAsset", sizeof(SampleAsset), &NewObjectForFactory<SampleAsset>, false);
    }

    void RegisterClass_SampleImage()
    {
        if (GetClassRTTI(130) == nullptr)
            RegisterClass_NamedObject();
        RegisterClass(kSampleImageClassID, 130, "SampleImage", sizeof(SampleImage), &NewObjectForFactory<SampleImage>, false);
    }

    void RegisterClass_SampleManager()
    {
        if (GetClassRTTI(6) == nullptr)
            RegisterClass_GlobalGameManager();
        RegisterClass(kSampleManagerClassID, 6, "SampleManager", sizeof(SampleManager), &NewObjectForFactory<SampleManager>, false);
    }
}

void RegisterSampleClassCallbacks()
{
    RegisterClassCallbacks(kSampleAssetClassID, &RegisterClass_SampleAsset, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kSampleImageClassID, &RegisterClass_SampleImage, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kSampleManagerClassID, &RegisterClass_SampleManager, nullptr, nullptr, nullptr);
}

void RegisterSampleClasses()
{
    if (GetClassRTTI(0) == nullptr)
        RegisterClass_Object();
    RegisterClass_SampleAsset();
    RegisterClass_SampleImage();
    RegisterClass_SampleManager();
    BuildDerivationMatrix();
}
