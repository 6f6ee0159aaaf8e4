#include <windows.h>
//
#include <bcrypt.h>

#include <algorithm>
#include <string>

#include "errors.h"
#include "handles.h"
#include "win32_ports.h"

namespace win32 {

namespace {
NTSTATUS close_provider(BCRYPT_ALG_HANDLE provider) { return ::BCryptCloseAlgorithmProvider(provider, 0); }
using unique_provider = unique_any<BCRYPT_ALG_HANDLE, &close_provider>;
using unique_hash = unique_any<BCRYPT_HASH_HANDLE, &::BCryptDestroyHash>;

void check(NTSTATUS status, const char* step)
{
    if (status < 0) {
        char code[16];
        static const char digits[] = "0123456789ABCDEF";
        const auto value = static_cast<unsigned long>(status);
        for (int i = 0; i < 8; ++i) code[i] = digits[(value >> (28 - 4 * i)) & 0xF];
        code[8] = '\0';
        throw plat::Exception(std::string("MD5 digest failed in ") + step + " (status 0x" + code + ")");
    }
}
}  // namespace

std::string Digest::md5_hex(const std::string& bytes)
{
    unique_provider provider;
    check(::BCryptOpenAlgorithmProvider(provider.put(), BCRYPT_MD5_ALGORITHM, nullptr, 0),
          "BCryptOpenAlgorithmProvider");
    unique_hash hash;
    check(::BCryptCreateHash(provider.get(), hash.put(), nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        // BCryptHashData does not write the input; the cast only meets its signature.
        auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done));
        check(::BCryptHashData(hash.get(), input, chunk, 0), "BCryptHashData");
        done += chunk;
    }
    unsigned char digest[16];
    check(::BCryptFinishHash(hash.get(), digest, sizeof digest, 0), "BCryptFinishHash");

    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : digest) {
        text += hex[b >> 4];
        text += hex[b & 0xF];
    }
    return text;
}

}  // namespace win32
