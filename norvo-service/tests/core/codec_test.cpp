/*
 * Checks the byte codecs against fixed digests, round trips and damaged input, and the text
 * helpers against edge cases of UTF-8 and integer parsing. Failures are expected as failed results
 * or nullopt, not as exceptions. The tests share no state and may run in any order.
 */
#include "norvo/core/codec.hpp"

#include <gtest/gtest.h>

#include <random>

#include "norvo/core/text_util.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::core {
namespace {

TEST(Codec, Sha256KnownDigests) {
  EXPECT_EQ(sha256_hex(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Codec, GzipRoundTripsWithAPlainHeader) {
  std::mt19937 rng(7);
  std::string text;
  // The fixed seed gives the same text on each run, and six letters leave it compressible.
  for (int i = 0; i < 300000; ++i) text.push_back(static_cast<char>('a' + rng() % 6));
  for (int level : {1, 6}) {
    auto packed = gzip_compress(text, level);
    ASSERT_TRUE(packed.ok());
    // 18 bytes is the least a gzip file takes outside its data: a 10-byte header and an 8-byte
    // trailer.
    ASSERT_GE(packed->size(), 18u);
    EXPECT_EQ((*packed)[0], 0x1f);
    EXPECT_EQ((*packed)[1], 0x8b);
    EXPECT_EQ((*packed)[3], 0);  // no name, no comment, no extra field
    auto back = gzip_decompress(*packed);
    ASSERT_TRUE(back.ok()) << back.error().text();
    EXPECT_EQ(*back, text);
  }
  auto empty = gzip_compress(std::string_view(), 1);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*gzip_decompress(*empty), "");
}

TEST(Codec, DamagedGzipFails) {
  auto packed = gzip_compress(std::string(10000, 'x'), 1);
  ASSERT_TRUE(packed.ok());
  std::vector<uint8_t> truncated(packed->begin(), packed->begin() + static_cast<long>(packed->size() / 2));
  EXPECT_FALSE(gzip_decompress(truncated).ok());
  std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'g', 'z'};
  EXPECT_FALSE(gzip_decompress(junk).ok());
  std::vector<uint8_t> flipped = *packed;
  // The trailer is four CRC bytes, then four length bytes, so the sixth byte from the end lies in
  // the CRC.
  flipped[flipped.size() - 6] ^= 0xff;  // the CRC no longer matches
  EXPECT_FALSE(gzip_decompress(flipped).ok());
}

TEST(TextUtil, LossyUtf8AndStrictIntegers) {
  // The literal is split because "\xffb" would read b as another hex digit.
  EXPECT_EQ(decode_utf8_lossy("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_TRUE(is_valid_utf8("gr\xC3\xBC\xC3\x9F"));
  // C0 AF is an overlong form of "/", which UTF-8 forbids.
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_EQ(trim_white_space("\xC2\xA0 x y\t\n"), "x y");
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  };
  for (const Case& c : {Case{"7", 7}, Case{"+7", 7}, Case{"-7", -7}, Case{"9223372036854775807", INT64_MAX},
                        Case{"-9223372036854775808", INT64_MIN}, Case{"9223372036854775808", std::nullopt},
                        Case{"", std::nullopt}, Case{"+", std::nullopt}, Case{" 7", std::nullopt},
                        Case{"7.0", std::nullopt}, Case{"+-7", std::nullopt}}) {
    EXPECT_EQ(parse_i64_strict(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace norvo::core
