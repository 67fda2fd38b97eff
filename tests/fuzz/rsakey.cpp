// The site's RSA key from the configuration (Base64 modulus and exponent,
// one a line; then the text to encrypt) and the raw form: a key passes its
// checks or is refused before it encrypts anything, and what it encrypts is
// one modulus-sized block per k - 11 bytes.
#include "FuzzInput.h"

#include "platform/util/Base64.h"
#include "shell/CrytoUtils.h"

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::text(data, size));
    std::string parts[3];
    std::size_t at = 0;
    for (int i = 0; i < 3 && at <= text.size(); ++i) {
        const std::size_t nl = i < 2 ? text.find('\n', at) : std::string::npos;
        parts[i] = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() + 1 : nl + 1;
    }
    std::optional<shell::RsaKey> key;
    try {
        key = shell::CrytoUtils::generateRsaKey(parts[0], parts[1]);
    } catch (const shell::RsaKeyError&) {
    }
    if (!key && size > 4) {
        // The raw form: the last 4 bytes the exponent, the rest the modulus.
        try {
            key = shell::CrytoUtils::generateRsaKey2(util::ByteView(data, size - 4), util::ByteView(data + size - 4, 4));
        } catch (const shell::RsaKeyError&) {
        }
    }
    if (!key) return 0;
    const std::size_t k = key->modulus.size();
    const std::string& message = parts[2];
    const std::size_t framed = std::min<std::size_t>(message.size(), 0xFFFF) + 2;
    const std::size_t blocks = (framed + (k - 11) - 1) / (k - 11);
    auto cipher = util::base64Decode(shell::CrytoUtils::rsaEncry3(*key, message));
    if (!cipher || cipher->size() != blocks * k) __builtin_trap();
    return 0;
}
