#include "util/Json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Raw data, so reading past the input is caught instead of hitting a terminating zero.
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant value = Json::parse(text);
    Json::parse(Json::generate(value, false));
    Json::parse(Json::generate(value, true));
    return 0;
}
