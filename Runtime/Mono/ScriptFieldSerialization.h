// Script fields through the engine's transfers: the serializable fields of a
// script class compiled once per class into a flat command list per visitor
// (binary read, binary write, type tree, reference remap), cached in the class's
// MonoScriptCache, and run over a managed instance after its owner's own fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class MonoScriptCache;
struct SerializationCommandCache;

// The instance's serialized fields through the transfer. Without a cache the
// commands are built for this call alone.
void TransferScriptingObject(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache);
// A block that runs out of bytes leaves the instance as it was before the read.
void TransferScriptingObject(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache);
void TransferScriptingObject(PPtrRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache);
// A null instance describes the fields from their defaults.
void TransferScriptingObject(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache);

// Frees a cache built by the transfers (the MonoScriptCache's destructor).
void DestroySerializationCommandCache(SerializationCommandCache* cache);

// Visitors of the command lists.
enum ScriptTransferBackend : uint8_t
{
    kScriptTransferBinaryRead = 1,
    kScriptTransferBinaryWrite = 3,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
};
// Commands of the class's list for a visitor (the cache is built first); -1 without a cache.
int CountSerializationCommands(MonoScriptCache* cache, ScriptTransferBackend backend);
