/*
 * Installs the test doubles into the shared plat::ports() table for as long as a FakePorts lives,
 * and supplies an MD5 digest through OpenSSL and a code-page check that accepts characters up to
 * U+00FF.
 */
#include "fake_ports.h"

#include <openssl/evp.h>

#include <cstdio>

#include "unicode.h"

namespace fakes {

std::string RealDigest::md5_hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    std::string hex;
    char two[3];
    // Each digest byte becomes two lower-case hex digits, so MD5's 16 bytes give 32 characters;
    // the three-char buffer leaves room for the terminator snprintf writes.
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// saved_ takes its copy before any pointer is replaced, so the destructor restores exactly the
// table that was there before.
FakePorts::FakePorts() : saved_(plat::ports())
{
    plat::Ports& p = plat::ports();
    p.files = &files;
    p.services = &services;
    p.processes = &processes;
    p.sockets = &sockets;
    p.clock = &clock;
    p.digest = &digest;
    p.system = &system;
}

FakePorts::~FakePorts() { plat::ports() = saved_; }

}  // namespace fakes

namespace fakes {

bool FakeSystem::ansi_code_page_holds(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const plat::Utf8Char c = plat::decode_utf8(text, at);
        if (c.code_point > 0xFF) return false;
        at += c.length;
    }
    return true;
}

}  // namespace fakes
