/*
 * Checks each Digest side against fixed MD5 answers and each Clock side against its own count of
 * time. Each table pairs input bytes with the exact hex text expected, and SCOPED_TRACE names the
 * failing case. The clock test measures with the environment's now_ms, so a side with a virtual
 * clock can pass without really waiting.
 */
#include "digest_contract.h"

#include <string>

// These let a test program that instantiates neither suite build and run without GoogleTest
// reporting the suite as never instantiated.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DigestContract);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ClockContract);

TEST_P(DigestContract, Rfc1321TestVectors)
{
    struct Case {
        std::string bytes;
        const char* md5;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(env().digest().md5_hex(c.bytes), c.md5);
    }
}

TEST_P(DigestContract, EveryByteCountsIncludingNulAndHighBytes)
{
    struct Case {
        std::string bytes;
        const char* md5;
    };
    const Case cases[] = {
        {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},
        {std::string("\0\xff\r\n\x80", 5), "99eb3ea29447db6011d3f5eb9d1ba147"},
        // Lengths around the 64-byte block and its padding, and a long input.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) {
        // The size is traced instead of the bytes, because the inputs hold NUL and high bytes and
        // one is a million characters long.
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(env().digest().md5_hex(c.bytes), c.md5);
    }
}

TEST_P(ClockContract, SleepLastsAtLeastItsTime)
{
    // A zero sleep must simply return. The upper bound catches a sleep that runs far too long: a
    // 30 ms sleep must measure at least 30 and below 2030.
    for (const std::uint32_t ms : {0u, 30u}) {
        const std::uint64_t start = env().now_ms();
        env().clock().sleep_ms(ms);
        const std::uint64_t slept = env().now_ms() - start;
        EXPECT_GE(slept, ms);
        EXPECT_LT(slept, ms + 2000u);
    }
}
