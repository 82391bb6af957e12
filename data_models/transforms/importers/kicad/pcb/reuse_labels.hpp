#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"

// The byte form in which footprint reuse hashes its records, whatever order their members were
// written in, and the memo that answers the labels of records a repeated footprint writes again.
namespace kicad_import::footprint_reuse {

// Writes one JSON document with the members of every object ordered by the bytes of their quoted
// key text (closing quote included) and no white space; a key written twice in one object keeps
// its last value. Everything written goes to the innermost open object's pending key or value, or
// to the output when no object is open.
class CanonicalJsonFormatter {
 public:
  explicit CanonicalJsonFormatter(std::string& out) : out_(&out) {}

  void begin_object();
  base::Status begin_object_key();
  base::Status end_object_key();
  base::Status end_object_value();
  base::Status end_object();
  void begin_array() { emit("["); }
  void array_separator() { emit(","); }
  void end_array() { emit("]"); }
  void write_string(std::string_view text);
  // A number's decimal text, `true`, `false` or `null`, written as it stands.
  void write_raw(std::string_view text) { emit(text); }

 private:
  struct Frame {
    std::string pending_key;
    std::string pending_value;
    std::vector<std::pair<std::string, std::string>> members;  // sorted by key text
    bool writing_value = false;
  };
  void emit(std::string_view bytes);

  std::string* out_;
  std::vector<Frame> frames_;
};

// The JSON string text of `text`: quotes, backslash escapes for the quote and the backslash, \b \f
// \n \r \t, \u00XX for the other controls, everything else as it is.
void append_json_string(std::string& out, std::string_view text);

// Writes a JSON value through the formatter (numbers as their stored text).
base::Status write_canonical(CanonicalJsonFormatter& formatter, const base::JsonValue& value);

// The compact JSON text of a value: no white space, members in stored order, numbers as stored.
std::string compact_json_text(const base::JsonValue& value);

// A pair list entry of a round label: (edge label, label or external target).
using LabelPair = std::pair<std::string, std::string>;

// The records a label or fingerprint hashes, written as JSON objects with their members in this
// order for the memo key and canonically for the hash.
struct InitialLabelRecord {
  std::string_view declaration;
  const base::JsonValue* payload = nullptr;
};
struct RoundLabelRecord {
  std::string_view declaration;
  const base::JsonValue* payload = nullptr;
  const std::vector<LabelPair>* outgoing = nullptr;
  const std::vector<LabelPair>* incoming = nullptr;
};
struct FingerprintRecord {
  const base::JsonValue* definition = nullptr;
  const std::vector<base::JsonValue>* models = nullptr;
};

// 64 lower-case hexadecimal digits of the SHA-256 of the record's canonical text.
base::Result<std::string> initial_label_hash(const InitialLabelRecord& record);
base::Result<std::string> round_label_hash(const RoundLabelRecord& record);
base::Result<std::string> fingerprint_hash(const FingerprintRecord& record);

// The compact text by which the memo knows a record.
std::string memo_key(const InitialLabelRecord& record);
std::string memo_key(const RoundLabelRecord& record);

// Labels of records already labelled during this import, within fixed bounds; new records past
// the bounds are labelled but not kept.
class LabelMemo {
 public:
  static constexpr std::size_t kMaxEntries = 16'384;
  static constexpr std::size_t kMaxStoredBytes = 16'777'216;

  ImportResult<std::string> initial_label(const InitialLabelRecord& record, ImportReuseWork* work);
  ImportResult<std::string> round_label(const RoundLabelRecord& record, ImportReuseWork* work);

  std::size_t entries() const { return table_.size(); }
  std::size_t stored_bytes() const { return stored_bytes_; }

 private:
  template <class Record, class Hash>
  ImportResult<std::string> label(const Record& record, ImportReuseWork* work, Hash hash);

  import_hashmap::TextKeyedMap<std::string> table_;
  std::size_t stored_bytes_ = 0;
};

}  // namespace kicad_import::footprint_reuse
