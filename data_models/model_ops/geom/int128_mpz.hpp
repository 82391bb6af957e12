#pragma once

#include <cstdint>

#include <gmpxx.h>

namespace geom {

// Conversions between signed 128-bit integers and GMP integers, exact in both directions.
inline mpz_class mpz_from_int128(__int128 value) {
  const bool negative = value < 0;
  // The magnitude of the most negative value still fits the unsigned type.
  unsigned __int128 magnitude =
      negative ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(value)
               : static_cast<unsigned __int128>(value);
  mpz_class result(static_cast<unsigned long>(magnitude >> 64));
  result <<= 64;
  result += mpz_class(static_cast<unsigned long>(magnitude & ~std::uint64_t{0}));
  if (negative) result = -result;
  return result;
}

// True and the value when `value` fits a signed 128-bit integer.
inline bool mpz_to_int128(const mpz_class& value, __int128& out) {
  if (mpz_sizeinbase(value.get_mpz_t(), 2) > 127) {
    // Only −2^127 needs the 128th bit.
    if (value != -(mpz_class(1) << 127)) return false;
    out = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
    return true;
  }
  mpz_class magnitude = abs(value);
  mpz_class high = magnitude >> 64;
  mpz_class low = magnitude - (high << 64);
  unsigned __int128 m = (static_cast<unsigned __int128>(high.get_ui()) << 64) | low.get_ui();
  out = value < 0 ? -static_cast<__int128>(m) : static_cast<__int128>(m);
  return true;
}

}  // namespace geom
