#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding).
#include "platform/util/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace ambrel::util {

std::string base64Encode(ByteView data);
std::string base64Encode(std::string_view text);
// ASCII white space (line breaks of wrapped text) is skipped and missing
// final padding is accepted; any other character, misplaced padding or a
// length that no encoding produces gives none.
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace ambrel::util
