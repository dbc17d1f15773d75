// The one check of a constant, when it is built or loaded: every offset and
// count inside the block that holds it, every index within the array it
// indexes, every bool a 0 or a 1. Evaluation then reads the constant without
// testing again.
#pragma once

#include <cstddef>
#include <string>

namespace kinemo
{
struct AvatarConstant;
struct ControllerConstant;

// The bytes a constant's records must lie in.
struct ConstantBlock
{
    const void* begin = nullptr;
    size_t size = 0;
};

// Without a block, the records may lie anywhere (builders and the transfer
// make arrays as long as their counts); offsets are still followed and indices
// checked. False with a message naming the first fault.
bool CheckControllerConstant(const ControllerConstant& constant, const ConstantBlock* block, std::string& error);
bool CheckAvatarConstant(const AvatarConstant& constant, const ConstantBlock* block, std::string& error);

// A controller constant at the start of the bytes, checked against them; null
// with the error when it is not one.
const ControllerConstant* CheckControllerConstantBlob(const void* bytes, size_t size, std::string& error);
}
