#pragma once
// Message digests as lower-case hexadecimal text.
#include "platform/util/Bytes.h"

#include <string>
#include <string_view>

namespace ambrel::util {

std::string md5Hex(ByteView data);
std::string md5Hex(std::string_view text);
std::string sha256Hex(ByteView data);
std::string sha256Hex(std::string_view text);

} // namespace ambrel::util
