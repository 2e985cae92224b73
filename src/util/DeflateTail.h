#pragma once

#include <cstddef>
#include <cstdint>

// Finds where the last block of a raw DEFLATE stream begins and where it ends, so that
// independently compressed pieces can be joined into one stream: the last block's final
// flag is cleared and an empty stored block aligns the piece to a byte.
// The stream is walked block by block; no data is produced.
class DeflateTail
{
public:
    // Bit positions count from bit 0 of byte 0, least significant bit first.
    struct Position
    {
        size_t finalBlockBit = 0; // the final flag of the last block
        size_t endBit = 0;        // the first bit after the last block
    };

    // False when the data is not one complete DEFLATE stream.
    static bool locate(const uint8_t *data, size_t size, Position *position);

    // Turns a complete stream into one that continues: clears the final flag and appends
    // an empty stored block. The buffer needs room for size + 5 bytes; returns the new size,
    // or 0 when the data is not a complete stream.
    static size_t makeJoinable(uint8_t *data, size_t size);
};
