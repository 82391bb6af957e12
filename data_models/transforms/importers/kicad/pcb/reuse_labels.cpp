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
  // Runs of bytes that need no escape are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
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
        out += "\\u00";
        out.push_back(kHex[(c >> 4) & 0xF]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

// The canonical bytes of a value, written in one pass: the byte form the formatter gives (members
// ordered by their quoted key text, the last value of a repeated key kept), without copying every
// nested level into the level above.
void append_canonical_json(std::string& out, const base::JsonValue& value) {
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
        append_canonical_json(out, elements[i]);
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
        append_canonical_json(out, members[keys[k].second].second);
      }
      out.push_back('}');
      return;
    }
  }
}

base::Status write_canonical(CanonicalJsonFormatter& formatter, const base::JsonValue& value) {
  std::string bytes;
  append_canonical_json(bytes, value);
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

PreparedPayload::PreparedPayload(std::string_view declaration, const base::JsonValue& payload)
    : declaration_(declaration), write_canonical_([&payload] {
        std::string text;
        append_canonical_json(text, payload);
        return text;
      }) {
  std::string compact;
  base::write_json_compact(compact, payload);
  compact_size_ = compact.size();
  compact_digest_ = base::sha256(compact);
}

PreparedPayload::PreparedPayload(std::string_view declaration, std::string_view compact,
                                 std::function<std::string()> canonical)
    : declaration_(declaration),
      compact_digest_(base::sha256(compact)),
      compact_size_(compact.size()),
      write_canonical_(std::move(canonical)) {}

const std::string& PreparedPayload::canonical() const {
  if (!canonical_) canonical_ = write_canonical_();
  return *canonical_;
}

std::string fingerprint_hash_of_canonical(std::string_view definition,
                                          const std::vector<base::JsonValue>& models) {
  base::Sha256 hash;
  hash.update("{\"definition\":");
  hash.update(definition);
  hash.update(",\"models\":[");
  std::string model;
  for (std::size_t i = 0; i < models.size(); ++i) {
    model.clear();
    if (i > 0) model.push_back(',');
    append_canonical_json(model, models[i]);
    hash.update(model);
  }
  hash.update("]}");
  return base::digest_hex(hash.finish());
}

namespace {

constexpr std::string_view kDeclarationMember = "{\"declaration\":";
constexpr std::string_view kPayloadMember = ",\"payload\":";
constexpr std::string_view kOutgoingMember = ",\"outgoing\":";
constexpr std::string_view kIncomingMember = ",\"incoming\":";

std::string quoted(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::string pair_list_text(std::span<const LabelPairView> pairs) {
  std::string out;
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
  return out;
}

std::vector<LabelPairView> views(const std::vector<LabelPair>& pairs) {
  return {pairs.begin(), pairs.end()};
}

// The canonical text of a label record, hashed as it is written: the members in the order of
// their quoted names (declaration, incoming, outgoing, payload).
std::string canonical_label(std::string_view declaration, const std::string* incoming,
                            const std::string* outgoing, const std::string& payload) {
  base::Sha256 hash;
  hash.update(kDeclarationMember);
  hash.update(declaration);
  if (incoming) {
    hash.update(kIncomingMember);
    hash.update(*incoming);
    hash.update(kOutgoingMember);
    hash.update(*outgoing);
  }
  hash.update(kPayloadMember);
  hash.update(payload);
  hash.update("}");
  return base::digest_hex(hash.finish());
}

// What tells one record from another: a tag for its kind, then its parts, each written so that it
// ends where the next begins (a JSON string, a fixed-size digest, a JSON array).
base::Sha256Digest record_key(char kind, std::string_view declaration,
                              const base::Sha256Digest& payload, const std::string* outgoing,
                              const std::string* incoming) {
  base::Sha256 hash;
  hash.update(std::string_view(&kind, 1));
  hash.update(declaration);
  hash.update(std::span<const std::uint8_t>(payload));
  if (outgoing) {
    hash.update(*outgoing);
    hash.update(*incoming);
  }
  return hash.finish();
}

std::size_t initial_key_size(std::string_view declaration, const PreparedPayload& node) {
  return kDeclarationMember.size() + declaration.size() + kPayloadMember.size() +
         node.compact_size() + 1;
}

}  // namespace

std::string prepared_initial_label(const PreparedPayload& node) {
  return canonical_label(quoted(node.declaration()), nullptr, nullptr, node.canonical());
}

std::string prepared_round_label(const PreparedPayload& node,
                                 std::span<const LabelPairView> outgoing,
                                 std::span<const LabelPairView> incoming) {
  const std::string out = pair_list_text(outgoing);
  const std::string in = pair_list_text(incoming);
  return canonical_label(quoted(node.declaration()), &in, &out, node.canonical());
}

std::size_t LabelMemo::DigestHash::operator()(const base::Sha256Digest& digest) const {
  std::size_t value = 0;
  for (std::size_t i = 0; i < sizeof value; ++i) value = (value << 8) | digest[i];
  return value;
}

template <class Compute>
ImportResult<std::string> LabelMemo::label(const base::Sha256Digest& key, std::size_t key_size,
                                           ImportReuseWork* work, Compute compute) {
  if (work) {
    ++work->memo_lookups;
    work->memo_encoded_bytes += key_size;
  }
  if (!table_.empty()) {
    if (const auto found = table_.find(key); found != table_.end()) {
      if (work) ++work->memo_hits;
      return found->second;
    }
  }
  if (work) {
    ++work->memo_misses;
    ++work->memo_jcs_hashes;
  }
  std::string computed = compute();
  // The bounds count the record's compact text, as if it were kept.
  const std::size_t cost = key_size + computed.size();
  if (table_.size() < kMaxEntries && cost <= kMaxStoredBytes - stored_bytes_) {
    stored_bytes_ += cost;
    table_.emplace(key, computed);
  } else if (work) {
    ++work->memo_skipped;
  }
  return computed;
}

ImportResult<std::string> LabelMemo::initial_label(const PreparedPayload& node,
                                                   ImportReuseWork* work) {
  const std::string declaration = quoted(node.declaration());
  const base::Sha256Digest key =
      record_key('I', declaration, node.compact_digest(), nullptr, nullptr);
  return label(key, initial_key_size(declaration, node), work,
               [&] { return canonical_label(declaration, nullptr, nullptr, node.canonical()); });
}

ImportResult<std::string> LabelMemo::round_label(const PreparedPayload& node,
                                                 std::span<const LabelPairView> outgoing,
                                                 std::span<const LabelPairView> incoming,
                                                 ImportReuseWork* work) {
  const std::string declaration = quoted(node.declaration());
  const std::string out = pair_list_text(outgoing);
  const std::string in = pair_list_text(incoming);
  const base::Sha256Digest key = record_key('R', declaration, node.compact_digest(), &out, &in);
  const std::size_t key_size = initial_key_size(declaration, node) + kOutgoingMember.size() +
                               out.size() + kIncomingMember.size() + in.size();
  return label(key, key_size, work,
               [&] { return canonical_label(declaration, &in, &out, node.canonical()); });
}

ImportResult<std::string> LabelMemo::initial_label(const InitialLabelRecord& record,
                                                   ImportReuseWork* work) {
  return initial_label(PreparedPayload(record.declaration, *record.payload), work);
}

ImportResult<std::string> LabelMemo::round_label(const RoundLabelRecord& record,
                                                 ImportReuseWork* work) {
  return round_label(PreparedPayload(record.declaration, *record.payload), views(*record.outgoing),
                     views(*record.incoming), work);
}

}  // namespace kicad_import::footprint_reuse
