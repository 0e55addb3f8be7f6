/*
 * Computes a SHA-256 digest with OpenSSL's one-shot EVP call and spells it as lower-case
 * hexadecimal text.
 */
#include "OrvantaMCPService/ServerInstallation/SHA256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace orvanta {

std::string sha256HexText(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        // Only when libcrypto cannot allocate; there is no digest to compare.
        throw std::runtime_error("SHA-256 digest failed");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    // Each byte becomes two digits, high nibble first: the byte 0xA7 gives "a7", so 32 digest
    // bytes make 64 characters.
    for (unsigned int index = 0; index < length; ++index) {
        text += digits[digest[index] >> 4];
        text += digits[digest[index] & 0xF];
    }
    return text;
}

}  // namespace orvanta
