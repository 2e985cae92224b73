/*
 * Walks a raw DEFLATE stream block by block without producing output, to find the bit holding the
 * last block's final flag and the first bit after that block. BitReader gives
 * least-significant-first bit access, where reads past the end yield zeros and are caught by its
 * overrun check. Huffman builds canonical decoding tables from code lengths, and skipCodes decodes
 * and discards a block's symbols and extra bits up to end-of-block. makeJoinable uses the
 * positions from locate to clear the final flag and write an empty stored block in place.
 */
#include "util/DeflateTail.h"

#include <QtEndian>

#include <cstring>

namespace {
constexpr int MaxCodeBits = 15;
constexpr int TableBits = 10;

class BitReader
{
public:
    BitReader(const uint8_t *data, size_t size) : data(data), size(size) {}

    // At least 56 valid bits from the current position; bits past the end read as 0.
    uint64_t peek() const
    {
        const size_t byte = pos >> 3;
        uint64_t word = 0;
        if (byte + 8 <= size) {
            std::memcpy(&word, data + byte, 8);
            word = qFromLittleEndian(word);
        } else {
            for (size_t i = byte; i < size; ++i)
                word |= uint64_t(data[i]) << (8 * (i - byte));
        }
        // Shifting out at most 7 already-used bits of a 64-bit word is what leaves the 56 promised
        // bits.
        return word >> (pos & 7);
    }
    uint32_t take(int bits)
    {
        const uint32_t value = uint32_t(peek() & ((uint64_t(1) << bits) - 1));
        pos += bits;
        return value;
    }
    void skip(size_t bits) { pos += bits; }
    void alignToByte() { pos = (pos + 7) & ~size_t(7); }
    // Reads past the end return zeros, so callers check this after decoding to reject truncated
    // data.
    bool overrun() const { return pos > size * 8; }
    size_t position() const { return pos; }

private:
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
};

// A canonical Huffman code: a direct table for short codes, counting for long ones.
class Huffman
{
public:
    // Counts the codes of each length and checks that no length is over-used. It then lists the
    // used symbols ordered by length and then by symbol, which is canonical code order.
    bool build(const uint8_t *lengths, int symbols)
    {
        std::memset(count, 0, sizeof count);
        for (int s = 0; s < symbols; ++s)
            ++count[lengths[s]];
        // Length 0 marks an unused symbol, which takes no code.
        count[0] = 0;
        int left = 1;
        for (int len = 1; len <= MaxCodeBits; ++len) {
            // left is the number of codes still free at this length. Lengths {1,1} leave 2 - 2 =
            // 0, while three codes of length 1 would give -1. Incomplete codes, with left above 0,
            // are accepted.
            left = (left << 1) - count[len];
            if (left < 0)
                return false; // over-subscribed
        }
        int offsets[MaxCodeBits + 2];
        offsets[1] = 0;
        for (int len = 1; len <= MaxCodeBits; ++len)
            offsets[len + 1] = offsets[len] + count[len];
        for (int s = 0; s < symbols; ++s)
            if (lengths[s])
                sorted[offsets[lengths[s]]++] = uint16_t(s);

        std::memset(table, 0, sizeof table);
        int code = 0;
        int index = 0;
        // Codes up to TableBits long get canonical values in increasing order. The stream sends a
        // code's most significant bit first into a least-significant-first reader, so each code is
        // bit-reversed. It then fills every slot whose low len bits match; a 3-bit code fills 128
        // of the 1024 slots.
        for (int len = 1; len <= TableBits; ++len) {
            for (int i = 0; i < count[len]; ++i, ++code, ++index) {
                int reversed = 0;
                for (int b = 0; b < len; ++b)
                    reversed |= ((code >> b) & 1) << (len - 1 - b);
                for (int fill = reversed; fill < (1 << TableBits); fill += 1 << len)
                    table[fill] = uint16_t(sorted[index] << 4 | len);
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 for a code that the table does not hold.
    int decode(BitReader &bits) const
    {
        const uint64_t window = bits.peek();
        const uint16_t entry = table[window & ((1 << TableBits) - 1)];
        if (entry) {
            bits.skip(entry & 15);
            return entry >> 4;
        }
        // Codes longer than the table, read one bit at a time (MSB of the code first).
        int code = 0;
        int first = 0;
        int index = 0;
        // first is the first canonical code of this length and index is where its symbols start in
        // sorted. A code below first plus this length's count belongs to this length.
        for (int len = 1; len <= MaxCodeBits; ++len) {
            code |= int((window >> (len - 1)) & 1);
            const int n = count[len];
            if (code - n < first) {
                bits.skip(len);
                return sorted[index + (code - first)];
            }
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    uint16_t table[1 << TableBits];
    int count[MaxCodeBits + 1];
    uint16_t sorted[288];
};

const uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Discards one block's symbols up to the end-of-block symbol 256, skipping the extra bits carried
// by each length and distance. Literal/length symbols 286 and 287 and distance symbols 30 and 31
// are rejected.
bool skipCodes(BitReader &bits, const Huffman &literals, const Huffman &distances)
{
    for (;;) {
        const int symbol = literals.decode(bits);
        if (symbol < 0 || symbol > 285 || bits.overrun())
            return false;
        if (symbol < 256)
            continue;
        if (symbol == 256)
            return true;
        // Length symbols 257 to 285 map to LengthExtra entries 0 to 28.
        bits.skip(LengthExtra[symbol - 257]);
        const int distance = distances.decode(bits);
        if (distance < 0 || distance > 29)
            return false;
        bits.skip(DistanceExtra[distance]);
    }
}

// Reads a dynamic block header: the three counts, then the 3-bit lengths of the code-length code
// in the fixed order, then the run-length coded lengths of both alphabets, read as one sequence.
bool readDynamicCodes(BitReader &bits, Huffman &literals, Huffman &distances)
{
    static const uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(bits.take(5)) + 257;
    const int distanceCount = int(bits.take(5)) + 1;
    const int lengthCount = int(bits.take(4)) + 4;
    if (literalCount > 286 || distanceCount > 30)
        return false;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < lengthCount; ++i)
        codeLengths[order[i]] = uint8_t(bits.take(3));
    Huffman lengthCode;
    if (!lengthCode.build(codeLengths, 19))
        return false;
    uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = lengthCode.decode(bits);
        if (symbol < 0 || bits.overrun())
            return false;
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        int repeat;
        uint8_t value = 0;
        // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros, and 18
        // writes 11 to 138 zeros.
        if (symbol == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + int(bits.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(bits.take(3));
        } else {
            repeat = 11 + int(bits.take(7));
        }
        // A run may cross from the literal lengths into the distance lengths, but not past their
        // total.
        if (i + repeat > total)
            return false;
        while (repeat--)
            lengths[i++] = value;
    }
    if (lengths[256] == 0)
        return false; // no end-of-block code
    return literals.build(lengths, literalCount) &&
           distances.build(lengths + literalCount, distanceCount);
}
} // namespace

bool DeflateTail::locate(const uint8_t *data, size_t size, Position *position)
{
    BitReader bits(data, size);
    Huffman literals;
    Huffman distances;
    bool fixedBuilt = false;
    Huffman fixedLiterals;
    Huffman fixedDistances;
    for (;;) {
        // Each block starts with a final bit and a 2-bit type, read least significant bit first.
        const size_t header = bits.position();
        const bool final = bits.take(1);
        const uint32_t type = bits.take(2);
        if (type == 0) {
            // In a stored block, the length and its complement start on a byte boundary, and then
            // length raw bytes are skipped.
            bits.alignToByte();
            const uint32_t length = bits.take(16);
            const uint32_t check = bits.take(16);
            if ((length ^ 0xffff) != check)
                return false;
            bits.skip(size_t(length) * 8);
        } else if (type == 1) {
            // The fixed tables are built on first use and reused for later fixed blocks in the
            // same stream.
            if (!fixedBuilt) {
                uint8_t lengths[288];
                std::memset(lengths, 8, 144);
                std::memset(lengths + 144, 9, 112);
                std::memset(lengths + 256, 7, 24);
                std::memset(lengths + 280, 8, 8);
                uint8_t distanceLengths[30];
                std::memset(distanceLengths, 5, 30);
                fixedLiterals.build(lengths, 288);
                fixedDistances.build(distanceLengths, 30);
                fixedBuilt = true;
            }
            if (!skipCodes(bits, fixedLiterals, fixedDistances))
                return false;
        } else if (type == 2) {
            if (!readDynamicCodes(bits, literals, distances) ||
                !skipCodes(bits, literals, distances))
                return false;
        } else {
            return false;
        }
        // Checked after each block, so a stream cut short, whose missing bits read as zeros, is
        // rejected.
        if (bits.overrun())
            return false;
        if (final) {
            // header was taken just before the final bit was read, so it is that flag's own
            // position.
            position->finalBlockBit = header;
            position->endBit = bits.position();
            return true;
        }
    }
}

size_t DeflateTail::makeJoinable(uint8_t *data, size_t size)
{
    Position position;
    if (!locate(data, size, &position))
        return 0;
    // Clears the final flag so that a decompressor expects another block.
    data[position.finalBlockBit >> 3] &= uint8_t(~(1u << (position.finalBlockBit & 7)));
    // An empty stored block: three zero header bits, zero padding to the byte, then the
    // length 0 and its complement.
    const size_t endByte = position.endBit >> 3;
    // With endBit 1234, endByte is 154 and usedBits is 2. The upper 6 bits of byte 154 are zeroed
    // to hold the 3 header bits and the padding, and the length words follow from byte 155.
    const int usedBits = int(position.endBit & 7);
    size_t out = endByte;
    if (usedBits) {
        data[endByte] &= uint8_t((1u << usedBits) - 1);
        ++out;
    }
    // With usedBits 6 only 2 header bits fit, so one more zero byte carries the third. With
    // usedBits 0, a whole byte holds the header and padding. The largest result ends 6 bytes past
    // endByte, and endByte is then at most size - 1.
    if (usedBits == 0 || usedBits > 5)
        data[out++] = 0; // the header did not fit in the last partial byte
    data[out++] = 0x00;
    data[out++] = 0x00;
    data[out++] = 0xff;
    data[out++] = 0xff;
    return out;
}
