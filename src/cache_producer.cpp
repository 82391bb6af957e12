#include "src/cache_producer.hpp"

#include <array>
#include <cerrno>
#include <span>

#include "base/sha256.hpp"
#include "platform/cache_files.hpp"

namespace tarn::cache_producer {

base::Result<std::string> fingerprint_open_file(int fd) {
  const platform::FdGuard file(fd);
  std::array<char, 65'536> chunk{};
  base::Sha256 hasher;
  for (;;) {
    auto n = platform::read_some(file.get(), chunk);
    if (!n) return base::fail("Cache cannot fingerprint its producer");
    if (*n == 0) break;
    hasher.update(std::string_view(chunk.data(), *n));
  }
  return base::digest_hex(hasher.finish());
}

const base::Result<std::string>& producer_identity() {
  // The running program is found through the process's own link to its executable; the function
  // local static makes concurrent first callers wait for the one computation.
  static const base::Result<std::string> identity = [] {
    auto opened = platform::open_own_executable();
    if (!opened) {
      // No such link at all means the program cannot name its own file.
      return base::Result<std::string>(base::fail(opened.error().code == ENOENT
                                                      ? "Cache cannot identify its producer"
                                                      : "Cache cannot read its producer"));
    }
    return fingerprint_open_file(*opened);
  }();
  return identity;
}

}  // namespace tarn::cache_producer
