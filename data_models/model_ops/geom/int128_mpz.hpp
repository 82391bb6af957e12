#pragma once

#include <cmath>
#include <cstddef>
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

namespace geom {

// The double nearest to an exact integer (ties to even); GMP's own conversion truncates.
inline double mpz_to_double_nearest(const mpz_class& value) {
  const std::size_t bits = mpz_sizeinbase(value.get_mpz_t(), 2);
  if (bits <= 126) {
    __int128 small = 0;
    mpz_to_int128(value, small);
    return static_cast<double>(small);
  }
  // Keep 126 leading bits and fold every dropped bit into the lowest kept one (a sticky bit):
  // with far more than 53 bits kept this rounds exactly as the full value would.
  const mpz_class magnitude = abs(value);
  const std::size_t shift = bits - 126;
  mpz_class top = magnitude >> shift;
  const bool sticky = (mpz_class(top << shift) != magnitude);
  if (sticky) top |= 1;
  __int128 kept = 0;
  mpz_to_int128(top, kept);
  const double result = std::ldexp(static_cast<double>(kept), static_cast<int>(shift));
  return value < 0 ? -result : result;
}

// The double nearest to an exact rational (ties to even).
inline double mpq_to_double_nearest(const mpq_class& value) {
  if (value == 0) return 0.0;
  const mpz_class num = abs(value.get_num());
  const mpz_class& den = value.get_den();
  // Scale so that the integer quotient carries at least 66 significant bits, then fold the
  // remainder into a sticky bit.
  const long shift = 68 + static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2)) -
                     static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2));
  mpz_class scaled_num = num;
  mpz_class scaled_den = den;
  if (shift > 0) scaled_num <<= static_cast<mp_bitcnt_t>(shift);
  if (shift < 0) scaled_den <<= static_cast<mp_bitcnt_t>(-shift);
  mpz_class quotient;
  mpz_class remainder;
  mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), scaled_num.get_mpz_t(),
              scaled_den.get_mpz_t());
  if (remainder != 0) quotient |= 1;
  const double result = std::ldexp(mpz_to_double_nearest(quotient), static_cast<int>(-shift));
  return value < 0 ? -result : result;
}

}  // namespace geom
