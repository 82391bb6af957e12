#pragma once

#include "base/json_value.hpp"
#include "base/result.hpp"

// The finite-number field of the generated contract readers that take a number given either as a
// JSON number or as a text (the documentation contracts): a number is taken in its decimal text,
// a text as it stands, and either is parsed as a double.
namespace serialization {

// The finite double of a number or a text; "expected a finite f64 number" when the text does not
// parse (white space, "NaN" and "inf" included) or the double is not finite, and the wrong-kind
// error, naming the kind found, for any other value.
base::Result<double> read_finite_f64_field(const base::JsonValue& value);

}  // namespace serialization
