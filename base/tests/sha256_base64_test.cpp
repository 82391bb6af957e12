#include <gtest/gtest.h>

#include <string>

#include "base/base64.hpp"
#include "base/sha256.hpp"

namespace base {
namespace {

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, IncrementalSinkMatchesOneShotAndStartsOverAfterFinish) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "chunk " + std::to_string(i) + ";";
  Sha256 hasher;
  for (std::size_t at = 0; at < text.size(); at += 37) {
    const std::string_view piece = std::string_view(text).substr(at, 37);
    EXPECT_EQ(hasher.write(piece), piece.size());
  }
  EXPECT_EQ(digest_hex(hasher.finish()), sha256_hex(text));
  hasher.update("abc");
  EXPECT_EQ(digest_hex(hasher.finish()), sha256_hex("abc"));
  Sha256 moved = std::move(hasher);
  EXPECT_EQ(digest_hex(moved.finish()), sha256_hex(""));
}

TEST(Base64, EncodesWithPadding) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.in), c.out);
    auto decoded = base64_decode(c.out);
    ASSERT_TRUE(decoded) << c.out;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.in);
  }
}

TEST(Base64, StrictDecodingRefusesWithTheFirstFault) {
  const struct {
    std::string_view in;
    std::string_view error;
  } cases[] = {
      {"QR==", "base64 padding is invalid"},  // unused bits set
      {"QUI=", ""},                           // sound, two bytes
      {"QUJ=", "base64 padding is invalid"},  // unused bits set
      {"QQ=A", "base64 padding is invalid"},  // padded third, unpadded fourth
      {"Q===", "base64 padding is invalid"},
      {"====", "base64 size overflowed"},
      {"QQ", "base64 length is invalid"},
      {"QQ==QQ==", "base64 padding is invalid"},  // padding before the last group
      {"=QQQ", "base64 padding is invalid"},
      {"Zm9v\nYmFy", "base64 length is invalid"},
      {"Zm9\nYmFy", "base64 data is invalid"},
      {"Zm9-", "base64 data is invalid"},
  };
  for (const auto& c : cases) {
    auto decoded = base64_decode(c.in);
    if (c.error.empty()) {
      EXPECT_TRUE(decoded) << c.in;
    } else {
      ASSERT_FALSE(decoded) << c.in;
      EXPECT_EQ(decoded.error(), c.error) << c.in;
    }
  }
  auto one = base64_decode("QQ==");
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, std::vector<std::uint8_t>{0x41});
}

TEST(Base64, DecodedSizeIsKnownBeforeDecoding) {
  EXPECT_EQ(base64_decoded_size("Zm9vYmE="), 5u);
  EXPECT_EQ(base64_decoded_size("Zm9vYg=="), 4u);
  EXPECT_EQ(base64_decoded_size(""), 0u);
  // Invalid characters are found only by decoding.
  EXPECT_EQ(base64_decoded_size("!!!!"), 3u);
}

}  // namespace
}  // namespace base
