#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental SHA-256. Also a write sink: writers that stream text into a digest call write(),
// which always takes every byte offered, so the digest equals that of the whole text without
// keeping it.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  // Sink form: takes all of `bytes` and answers how many it took.
  std::size_t write(std::string_view bytes) {
    update(bytes);
    return bytes.size();
  }

  // The digest of everything given so far; the hasher then starts over, empty.
  Sha256Digest finish();

 private:
  void* context_;  // EVP_MD_CTX
};

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view bytes);

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
std::string digest_hex(const Sha256Digest& digest);

}  // namespace base
