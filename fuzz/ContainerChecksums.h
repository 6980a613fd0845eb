#pragma once

// Repairs of the checksums that Ogg pages and WavPack blocks carry, so that
// bytes changed on purpose (by a fuzzer's mutation or a test that plants a
// damaged length) still pass the libraries' first check and reach the code
// behind it. Plain C++; the fuzz targets and the unit tests share it.

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// The Ogg page CRC (polynomial 0x04C11DB7, initial value 0, no reflection,
// no final complement) of size bytes.
uint32_t OggCrc(const uint8_t* data, size_t size);

// Rewrites the CRC field of every complete page ("OggS", version 0) found
// in data; a page cut short by the end is left alone. Returns the pages
// repaired.
int RepairOggPages(uint8_t* data, size_t size);

// Rewrites the block checksum sub-block of every complete WavPack block
// ("wvpk") found in data whose metadata walk reaches one; blocks without
// it are left alone. Returns the checksums rewritten.
int RepairWavPackBlocks(uint8_t* data, size_t size);

}  // namespace fuzzsupport
