// Assets that store a Kinemo constant store its block size first and reserve
// one block of it before the constant is read; a size beyond the bytes still
// to read cannot be a real constant and reserves nothing.
#pragma once

#include <cstddef>

class BinaryReadTransfer;

// Bytes left for the reader (the window and the source both bound it).
size_t BytesLeftToRead(BinaryReadTransfer& transfer);
