#include "data_models/transforms/importers/kicad/pcb/reuse_labels.hpp"

#include <algorithm>

#include "base/json_write.hpp"
#include "base/sha256.hpp"

namespace kicad_import::footprint_reuse {

namespace {

base::Status fail(std::string_view text) { return base::fail(std::string(text)); }

void append_pair_list(std::string& out, const std::vector<LabelPair>& pairs) {
  out.push_back('[');
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('[');
    append_json_string(out, pairs[i].first);
    out.push_back(',');
    append_json_string(out, pairs[i].second);
    out.push_back(']');
  }
  out.push_back(']');
}

void write_pair_list(CanonicalJsonFormatter& formatter, const std::vector<LabelPair>& pairs) {
  formatter.begin_array();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) formatter.array_separator();
    formatter.begin_array();
    formatter.write_string(pairs[i].first);
    formatter.array_separator();
    formatter.write_string(pairs[i].second);
    formatter.end_array();
  }
  formatter.end_array();
}

// One member of a record: its key, then whatever `write` writes as its value.
template <class Write>
base::Status member(CanonicalJsonFormatter& formatter, std::string_view key, Write write) {
  TARN_TRY_STATUS(formatter.begin_object_key());
  formatter.write_string(key);
  TARN_TRY_STATUS(formatter.end_object_key());
  TARN_TRY_STATUS(write());
  return formatter.end_object_value();
}

template <class Write>
base::Result<std::string> hashed(Write write) {
  std::string text;
  text.reserve(128);
  CanonicalJsonFormatter formatter(text);
  formatter.begin_object();
  TARN_TRY_STATUS(write(formatter));
  TARN_TRY_STATUS(formatter.end_object());
  return base::sha256_hex(text);
}

base::Status label_members(CanonicalJsonFormatter& formatter, std::string_view declaration,
                           const base::JsonValue& payload) {
  TARN_TRY_STATUS(member(formatter, "declaration", [&] {
    formatter.write_string(declaration);
    return base::ok();
  }));
  return member(formatter, "payload", [&] { return write_canonical(formatter, payload); });
}

void append_label_members(std::string& out, std::string_view declaration,
                          const base::JsonValue& payload) {
  out += "{\"declaration\":";
  append_json_string(out, declaration);
  out += ",\"payload\":";
  base::write_json_compact(out, payload);
}

}  // namespace

void CanonicalJsonFormatter::emit(std::string_view bytes) {
  if (frames_.empty()) {
    out_->append(bytes);
    return;
  }
  Frame& frame = frames_.back();
  (frame.writing_value ? frame.pending_value : frame.pending_key).append(bytes);
}

void CanonicalJsonFormatter::begin_object() { frames_.emplace_back(); }

base::Status CanonicalJsonFormatter::begin_object_key() {
  if (frames_.empty()) return fail("begin_object_key called before begin_object");
  frames_.back().writing_value = false;
  return base::ok();
}

base::Status CanonicalJsonFormatter::end_object_key() {
  if (frames_.empty()) return fail("end_object_key called before begin_object");
  frames_.back().writing_value = true;
  return base::ok();
}

base::Status CanonicalJsonFormatter::end_object_value() {
  if (frames_.empty()) return fail("end_object_value called before begin_object");
  Frame& frame = frames_.back();
  std::string key = std::move(frame.pending_key);
  std::string value = std::move(frame.pending_value);
  frame.pending_key.clear();
  frame.pending_value.clear();
  auto at =
      std::lower_bound(frame.members.begin(), frame.members.end(), key,
                       [](const auto& entry, const std::string& k) { return entry.first < k; });
  if (at != frame.members.end() && at->first == key) {
    at->second = std::move(value);
  } else {
    frame.members.emplace(at, std::move(key), std::move(value));
  }
  return base::ok();
}

base::Status CanonicalJsonFormatter::end_object() {
  if (frames_.empty()) return fail("end_object called before begin_object");
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  std::size_t size = 2;
  for (const auto& [key, value] : frame.members) size += key.size() + value.size() + 2;
  std::string text;
  text.reserve(size);
  text.push_back('{');
  for (std::size_t i = 0; i < frame.members.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += frame.members[i].first;
    text.push_back(':');
    text += frame.members[i].second;
  }
  text.push_back('}');
  emit(text);
  return base::ok();
}

void CanonicalJsonFormatter::write_string(std::string_view text) {
  std::string quoted;
  append_json_string(quoted, text);
  emit(quoted);
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out.push_back(kHex[(static_cast<unsigned char>(c) >> 4) & 0xF]);
          out.push_back(kHex[static_cast<unsigned char>(c) & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

namespace {

// The canonical bytes of a value, written in one pass: the byte form the formatter gives (members
// ordered by their quoted key text, the last value of a repeated key kept), without copying every
// nested level into the level above.
void append_canonical(std::string& out, const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::null:
      out += "null";
      return;
    case base::JsonValue::Kind::boolean:
      out += value.as_bool() ? "true" : "false";
      return;
    case base::JsonValue::Kind::number:
      out += value.number_text();
      return;
    case base::JsonValue::Kind::string:
      append_json_string(out, value.as_string());
      return;
    case base::JsonValue::Kind::array: {
      out.push_back('[');
      const base::JsonArray& elements = value.as_array();
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_canonical(out, elements[i]);
      }
      out.push_back(']');
      return;
    }
    case base::JsonValue::Kind::object: {
      const base::JsonObject& members = value.as_object();
      std::vector<std::pair<std::string, std::size_t>> keys;
      keys.reserve(members.size());
      for (std::size_t i = 0; i < members.size(); ++i) {
        std::string quoted;
        append_json_string(quoted, members[i].first);
        keys.emplace_back(std::move(quoted), i);
      }
      // By quoted key, and for a repeated key the last member first, so that it is the one kept.
      std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
      });
      out.push_back('{');
      bool first = true;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k > 0 && keys[k].first == keys[k - 1].first) continue;
        if (!first) out.push_back(',');
        first = false;
        out += keys[k].first;
        out.push_back(':');
        append_canonical(out, members[keys[k].second].second);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

base::Status write_canonical(CanonicalJsonFormatter& formatter, const base::JsonValue& value) {
  std::string bytes;
  append_canonical(bytes, value);
  formatter.write_raw(bytes);
  return base::ok();
}

std::string compact_json_text(const base::JsonValue& value) {
  return base::json_compact_text(value);
}

base::Result<std::string> initial_label_hash(const InitialLabelRecord& record) {
  return hashed([&](CanonicalJsonFormatter& formatter) {
    return label_members(formatter, record.declaration, *record.payload);
  });
}

base::Result<std::string> round_label_hash(const RoundLabelRecord& record) {
  return hashed([&](CanonicalJsonFormatter& formatter) -> base::Status {
    TARN_TRY_STATUS(label_members(formatter, record.declaration, *record.payload));
    TARN_TRY_STATUS(member(formatter, "outgoing", [&] {
      write_pair_list(formatter, *record.outgoing);
      return base::ok();
    }));
    return member(formatter, "incoming", [&] {
      write_pair_list(formatter, *record.incoming);
      return base::ok();
    });
  });
}

base::Result<std::string> fingerprint_hash(const FingerprintRecord& record) {
  return hashed([&](CanonicalJsonFormatter& formatter) -> base::Status {
    TARN_TRY_STATUS(member(formatter, "definition",
                           [&] { return write_canonical(formatter, *record.definition); }));
    return member(formatter, "models", [&]() -> base::Status {
      formatter.begin_array();
      for (std::size_t i = 0; i < record.models->size(); ++i) {
        if (i > 0) formatter.array_separator();
        TARN_TRY_STATUS(write_canonical(formatter, (*record.models)[i]));
      }
      formatter.end_array();
      return base::ok();
    });
  });
}

std::string memo_key(const InitialLabelRecord& record) {
  std::string out;
  append_label_members(out, record.declaration, *record.payload);
  out.push_back('}');
  return out;
}

std::string memo_key(const RoundLabelRecord& record) {
  std::string out;
  append_label_members(out, record.declaration, *record.payload);
  out += ",\"outgoing\":";
  append_pair_list(out, *record.outgoing);
  out += ",\"incoming\":";
  append_pair_list(out, *record.incoming);
  out.push_back('}');
  return out;
}

template <class Record, class Hash>
ImportResult<std::string> LabelMemo::label(const Record& record, ImportReuseWork* work, Hash hash) {
  if (work) ++work->memo_lookups;
  // Writing an in-memory record's compact text cannot fail, so every record has its key.
  std::string key = memo_key(record);
  if (work) work->memo_encoded_bytes += key.size();
  if (!table_.empty()) {
    if (const std::string* found = import_hashmap::get_by_str(table_, key)) {
      if (work) ++work->memo_hits;
      return *found;
    }
  }
  if (work) {
    ++work->memo_misses;
    ++work->memo_jcs_hashes;
  }
  auto computed = hash(record);
  if (!computed) {
    return std::unexpected(
        KicadImportError::invalid_input("label reusable identity: " + computed.error()));
  }
  const std::size_t cost = key.size() + computed->size();
  if (table_.size() < kMaxEntries && cost <= kMaxStoredBytes - stored_bytes_) {
    stored_bytes_ += cost;
    table_.emplace(std::move(key), *computed);
  } else if (work) {
    ++work->memo_skipped;
  }
  return std::move(*computed);
}

ImportResult<std::string> LabelMemo::initial_label(const InitialLabelRecord& record,
                                                   ImportReuseWork* work) {
  return label(record, work, initial_label_hash);
}

ImportResult<std::string> LabelMemo::round_label(const RoundLabelRecord& record,
                                                 ImportReuseWork* work) {
  return label(record, work, round_label_hash);
}

}  // namespace kicad_import::footprint_reuse
