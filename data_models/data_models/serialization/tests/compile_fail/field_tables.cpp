// A field table that does not match its record must not compile. Each case below is compiled on
// its own by the test driver (TABLE_CASE), which expects the compiler to refuse it with the message
// of the check that catches it.
#include <map>
#include <optional>
#include <string>

#include "data_models/data_models/serialization/record_codec.hpp"

namespace field_table_check {

// A checked text without a default constructor, as the board's keys are.
class Key {
 public:
  static base::Result<Key> check_pattern(std::string_view text);
  const std::string& text() const { return text_; }

 private:
  explicit Key(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

struct Record {
  Key key;
  std::map<std::string, int> map;
  std::optional<std::string> name;
  double value = 0;
};

#if TABLE_CASE == 1  // the last member left out
SERIAL_RECORD(Record, SERIAL_FIELD(key), SERIAL_FIELD(map), SERIAL_FIELD(name))
#elif TABLE_CASE == 2  // a member in the middle left out
SERIAL_RECORD(Record, SERIAL_FIELD(key), SERIAL_FIELD(name), SERIAL_FIELD(value))
#elif TABLE_CASE == 3  // a member named twice, under two names
SERIAL_RECORD(Record, ::serialization::Field<"alias", &Record::name, offsetof(Record, name)>,
              SERIAL_FIELD(key), SERIAL_FIELD(map), SERIAL_FIELD(name), SERIAL_FIELD(value))
#elif TABLE_CASE == 4  // names out of order
SERIAL_RECORD(Record, SERIAL_FIELD(key), SERIAL_FIELD(name), SERIAL_FIELD(map), SERIAL_FIELD(value))
#else                  // the table that matches
SERIAL_RECORD(Record, SERIAL_FIELD(key), SERIAL_FIELD(map), SERIAL_FIELD(name), SERIAL_FIELD(value))
#endif
SERIAL_DEFINE(Record)

}  // namespace field_table_check
