/*
 * Computes the MD5 digest of a byte string as 32 lowercase hex characters through the system's CNG
 * hashing functions, looked up in bcrypt.dll at first use rather than linked at start. cng()
 * resolves the six functions once per process; md5_hex opens an MD5 provider, creates a hash on
 * it, feeds the input in chunks, finishes into 16 bytes and formats them. Provider and hash are
 * held in unique_any handles released through close_provider and destroy_hash, also when check
 * throws for a failed status.
 */
#include <windows.h>
//
#include <bcrypt.h>

#include <algorithm>
#include <string>

#include "errors.h"
#include "handles.h"
#include "system_error.h"
#include "system_library.h"
#include "win32_ports.h"

namespace win32 {

namespace {

// Only Larkspire's password change needs a digest: the cryptography DLL is loaded there, not at
// every program's start.
struct Cng {
    decltype(&::BCryptOpenAlgorithmProvider) open_provider = nullptr;
    decltype(&::BCryptCloseAlgorithmProvider) close_provider = nullptr;
    decltype(&::BCryptCreateHash) create_hash = nullptr;
    decltype(&::BCryptHashData) hash_data = nullptr;
    decltype(&::BCryptFinishHash) finish_hash = nullptr;
    decltype(&::BCryptDestroyHash) destroy_hash = nullptr;
    DWORD error = 0;  // why a function is missing
};

const Cng& cng()
{
    // Built on the first call only; a failed lookup is kept as well, so later calls report the
    // same error without looking again.
    static const Cng loaded = [] {
        Cng c;
        const wchar_t* const dll = L"bcrypt.dll";
        // The && chain stops at the first function not found, leaving the later pointers null.
        const bool found = find_system_function(c.open_provider, dll, "BCryptOpenAlgorithmProvider") &&
                           find_system_function(c.close_provider, dll, "BCryptCloseAlgorithmProvider") &&
                           find_system_function(c.create_hash, dll, "BCryptCreateHash") &&
                           find_system_function(c.hash_data, dll, "BCryptHashData") &&
                           find_system_function(c.finish_hash, dll, "BCryptFinishHash") &&
                           find_system_function(c.destroy_hash, dll, "BCryptDestroyHash");
        if (!found) {
            c.error = ::GetLastError();
            // error doubles as the success flag, so a failure that left no last error must still
            // record a nonzero code.
            if (c.error == 0) c.error = ERROR_PROC_NOT_FOUND;
        }
        return c;
    }();
    return loaded;
}

NTSTATUS close_provider(BCRYPT_ALG_HANDLE provider) { return cng().close_provider(provider, 0); }
NTSTATUS destroy_hash(BCRYPT_HASH_HANDLE hash) { return cng().destroy_hash(hash); }
using unique_provider = unique_any<BCRYPT_ALG_HANDLE, &close_provider>;
using unique_hash = unique_any<BCRYPT_HASH_HANDLE, &destroy_hash>;

void check(NTSTATUS status, const char* step)
{
    // A negative NTSTATUS is a failure; the value is printed as eight uppercase hex digits,
    // highest first, so 0xC0000001 gives "C0000001".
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
    const Cng& api = cng();
    // Thrown before any pointer is called, since a failed lookup leaves some of them null.
    if (api.error != 0) throw_os_error(api.error);
    unique_provider provider;
    check(api.open_provider(provider.put(), BCRYPT_MD5_ALGORITHM, nullptr, 0),
          "BCryptOpenAlgorithmProvider");
    unique_hash hash;
    check(api.create_hash(provider.get(), hash.put(), nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 2^30 bytes per call so the count fits a ULONG; a 3 GiB input takes three calls,
        // and an empty one none.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        // BCryptHashData does not write the input; the cast only meets its signature.
        auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done));
        check(api.hash_data(hash.get(), input, chunk, 0), "BCryptHashData");
        done += chunk;
    }
    unsigned char digest[16];
    check(api.finish_hash(hash.get(), digest, sizeof digest, 0), "BCryptFinishHash");

    static const char hex[] = "0123456789abcdef";
    std::string text;
    // High nibble first: the byte 0x3A becomes "3a".
    for (const unsigned char b : digest) {
        text += hex[b >> 4];
        text += hex[b & 0xF];
    }
    return text;
}

}  // namespace win32
