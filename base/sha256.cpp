#include "base/sha256.hpp"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/hex.hpp"

namespace base {

namespace {

// The digest cannot fail for any input; the only failures left are an exhausted heap or a broken
// crypto library, after which no result could be trusted.
[[noreturn]] void crypto_failure(const char* what) {
  std::fprintf(stderr, "tarn: SHA-256 unavailable (%s)\n", what);
  std::abort();
}

EVP_MD_CTX* as_context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

// The digest implementation, fetched once: the built-in EVP_sha256() is looked up again in the
// provider tables at every initialisation, which costs more than hashing a short text.
const EVP_MD* sha256_md() {
  static EVP_MD* const md = [] {
    EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!fetched) crypto_failure("fetch");
    return fetched;
  }();
  return md;
}

void start(EVP_MD_CTX* context) {
  if (EVP_DigestInit_ex(context, sha256_md(), nullptr) != 1) crypto_failure("init");
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_) crypto_failure("context");
  start(as_context(context_));
}

Sha256::~Sha256() { EVP_MD_CTX_free(as_context(context_)); }

Sha256::Sha256(Sha256&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
  if (this != &other) {
    EVP_MD_CTX_free(as_context(context_));
    context_ = std::exchange(other.context_, nullptr);
  }
  return *this;
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(as_context(context_), bytes.data(), bytes.size()) != 1) {
    crypto_failure("update");
  }
}

void Sha256::update(std::string_view bytes) {
  update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size()));
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(as_context(context_), digest.data(), &length) != 1 ||
      length != digest.size()) {
    crypto_failure("final");
  }
  start(as_context(context_));
  return digest;
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256_md(), nullptr) != 1 ||
      length != digest.size()) {
    crypto_failure("digest");
  }
  return digest;
}

Sha256Digest sha256(std::string_view bytes) {
  return sha256(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()));
}

std::string sha256_hex(std::string_view bytes) { return digest_hex(sha256(bytes)); }

std::string digest_hex(const Sha256Digest& digest) { return lower_hex(digest); }

}  // namespace base
