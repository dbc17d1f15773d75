// What the .cpp of a serialized class needs before IMPLEMENT_OBJECT_SERIALIZE or
// INSTANTIATE_OBJECT_TRANSFER: the four field visitors and the type tree's root.
#pragma once

#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TypeTreeRoot.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
