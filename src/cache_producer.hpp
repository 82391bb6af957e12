#pragma once

#include "base/result.hpp"

namespace tarn::cache_producer {

// SHA-256 of the running program's own executable file, as 64 lowercase hexadecimal digits;
// computed once per process (also when it fails) and shared by every caller. Entries that another
// build of the program wrote therefore never match.
const base::Result<std::string>& producer_identity();

// SHA-256 of an open file read from its start in 64 KiB chunks; the file is closed on return.
base::Result<std::string> fingerprint_open_file(int fd);

}  // namespace tarn::cache_producer
