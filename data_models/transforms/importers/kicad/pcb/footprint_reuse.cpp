#include "data_models/transforms/importers/kicad/pcb/footprint_reuse.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "data_models/data_models/serialization/json_value_form.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_identity_graph.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_roles.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"

namespace kicad_import::footprint_reuse {

namespace {

KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}

bool pairwise_distinct(const std::vector<std::string>& labels) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(labels.size());
  for (const std::string& label : labels) {
    if (!seen.insert(label).second) return false;
  }
  return true;
}

// Whether the new labels split the nodes exactly as the current ones do.
bool same_partition(const std::vector<std::string>& current, const std::vector<std::string>& next) {
  std::unordered_map<std::string_view, std::string_view> forward;
  std::unordered_map<std::string_view, std::string_view> backward;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const auto [f, f_new] = forward.emplace(current[i], next[i]);
    if (!f_new && f->second != next[i]) return false;
    const auto [b, b_new] = backward.emplace(next[i], current[i]);
    if (!b_new && b->second != current[i]) return false;
  }
  return true;
}

bool pair_less(const import_iter::IndexedPair& a, const import_iter::IndexedPair& b) {
  if (a.label != b.label) return a.label < b.label;
  if (a.target.index() != b.target.index()) return a.target.index() < b.target.index();
  if (const auto* internal = std::get_if<import_iter::Internal>(&a.target)) {
    return internal->target_class < std::get<import_iter::Internal>(b.target).target_class;
  }
  return std::get<import_iter::External>(a.target).target_id <
         std::get<import_iter::External>(b.target).target_id;
}

// Checks that the classes of a stable partition are real: within a class every node has the same
// declaration, payload and edges to the same classes. Only two different records that hash alike
// can break it.
bool verify_partition(const IdentityGraph& graph, std::span<const PreparedPayload> payloads,
                      const std::vector<std::string>& labels) {
  const std::size_t n = graph.nodes.size();
  std::vector<std::uint64_t> classes(n);
  std::unordered_map<std::string_view, std::uint64_t> class_of;
  for (std::size_t i = 0; i < n; ++i) {
    classes[i] = class_of.emplace(labels[i], class_of.size()).first->second;
  }
  std::vector<std::vector<import_iter::IndexedPair>> incoming(n);
  std::vector<std::vector<import_iter::IndexedPair>> outgoing(n);
  for (std::size_t i = 0; i < n; ++i) {
    outgoing[i] = import_iter::resolve_indexed_pairs(graph.nodes[i].outgoing, graph.index, classes);
    for (const import_iter::IdentityEdge& edge : graph.nodes[i].outgoing) {
      if (const std::size_t* t = import_hashmap::get_by_str(graph.index, edge.target_id)) {
        incoming[*t].push_back({edge.label, import_iter::Internal{classes[i]}});
      }
    }
    std::sort(outgoing[i].begin(), outgoing[i].end(), pair_less);
  }
  for (auto& list : incoming) std::sort(list.begin(), list.end(), pair_less);
  std::unordered_map<std::uint64_t, std::size_t> representative;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [found, first] = representative.emplace(classes[i], i);
    if (first) continue;
    const std::size_t r = found->second;
    if (graph.nodes[i].declaration != graph.nodes[r].declaration ||
        payloads[i].canonical() != payloads[r].canonical() || outgoing[i] != outgoing[r] ||
        incoming[i] != incoming[r]) {
      return false;
    }
  }
  return true;
}

enum class Outcome { Distinct, Unique };

class Refinement {
 public:
  Refinement(const IdentityGraph& graph, ImportReuseWork* work, LabelMemo* memo)
      : graph_(graph), work_(work), memo_(memo) {
    // Later nodes lie inside earlier ones: written last to first, an enclosing object's text
    // copies the texts of the objects inside it instead of writing them again.
    const std::size_t n = graph.nodes.size();
    std::vector<std::string> compact(n);
    KnownTexts known;
    known.reserve(n);
    for (std::size_t i = n; i-- > 0;) {
      const IdentityNode& node = graph.nodes[i];
      std::vector<std::string> path = node.path;
      compact[i] =
          fingerprint_text(*node.source, node.role, path, FormText::Compact, &known).value_or("");
      known.emplace(node.source, KnownText{node.role, compact[i]});
    }
    targets_.resize(n);
    externals_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (const import_iter::IdentityEdge& edge : graph.nodes[i].outgoing) {
        const std::size_t* t = import_hashmap::get_by_str(graph.index, edge.target_id);
        targets_[i].push_back(t ? *t : kExternal);
        externals_[i].push_back(t ? std::string() : "external:" + edge.target_id);
      }
    }
    prepared_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const IdentityNode& node = graph.nodes[i];
      prepared_.emplace_back(node.declaration, compact[i], [&node] {
        std::vector<std::string> path = node.path;
        return fingerprint_text(*node.source, node.role, path, FormText::Canonical).value_or("");
      });
    }
  }

  ImportResult<std::vector<std::string>> initial_labels() {
    std::vector<std::string> labels;
    labels.reserve(graph_.nodes.size());
    for (const PreparedPayload& node : prepared_) {
      if (!memo_) {
        labels.push_back(prepared_initial_label(node));
        continue;
      }
      auto label = memo_->initial_label(node, work_);
      if (!label) return std::unexpected(std::move(label).error());
      labels.push_back(std::move(*label));
    }
    return labels;
  }

  // The outcome and, when distinct, the final labels in `labels`.
  ImportResult<Outcome> refine(std::vector<std::string>& labels) {
    const std::size_t n = graph_.nodes.size();
    for (std::size_t round = 0; round <= n; ++round) {
      if (work_) {
        work_->refinement_hashes += n;
        ++work_->rounds;
        work_->max_rounds = std::max<std::uint64_t>(work_->max_rounds, round + 1);
      }
      auto next = next_labels(labels);
      if (!next) return std::unexpected(std::move(next).error());
      if (pairwise_distinct(*next)) {
        if (work_) ++work_->injective_successes;
        labels = std::move(*next);
        return Outcome::Distinct;
      }
      if (*next == labels) {
        if (work_) ++work_->legacy_equal_fallbacks;
        return Outcome::Unique;
      }
      if (same_partition(labels, *next) && verify_partition(graph_, prepared_, *next)) {
        if (work_) ++work_->equitable_early_fallbacks;
        return Outcome::Unique;
      }
      labels = std::move(*next);
    }
    if (work_) ++work_->cap_fallbacks;
    return Outcome::Unique;
  }

 private:
  ImportResult<std::vector<std::string>> next_labels(const std::vector<std::string>& labels) {
    const std::size_t n = graph_.nodes.size();
    std::vector<std::vector<LabelPairView>> incoming(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::vector<import_iter::IdentityEdge>& edges = graph_.nodes[i].outgoing;
      for (std::size_t e = 0; e < edges.size(); ++e) {
        if (const std::size_t t = targets_[i][e]; t != kExternal) {
          incoming[t].emplace_back(edges[e].label, labels[i]);
        }
      }
    }
    std::vector<std::string> next;
    next.reserve(n);
    std::vector<LabelPairView> outgoing;
    for (std::size_t i = 0; i < n; ++i) {
      const std::vector<import_iter::IdentityEdge>& edges = graph_.nodes[i].outgoing;
      outgoing.clear();
      for (std::size_t e = 0; e < edges.size(); ++e) {
        const std::size_t t = targets_[i][e];
        outgoing.emplace_back(edges[e].label,
                              t != kExternal ? std::string_view(labels[t]) : externals_[i][e]);
      }
      std::sort(outgoing.begin(), outgoing.end());
      std::sort(incoming[i].begin(), incoming[i].end());
      if (!memo_) {
        next.push_back(prepared_round_label(prepared_[i], outgoing, incoming[i]));
        continue;
      }
      auto label = memo_->round_label(prepared_[i], outgoing, incoming[i], work_);
      if (!label) return std::unexpected(std::move(label).error());
      next.push_back(std::move(*label));
    }
    return next;
  }

  static constexpr std::size_t kExternal = static_cast<std::size_t>(-1);

  const IdentityGraph& graph_;
  ImportReuseWork* work_;
  LabelMemo* memo_;
  std::vector<PreparedPayload> prepared_;
  // Per node and edge: the target node, or kExternal with the edge's "external:" text.
  std::vector<std::vector<std::size_t>> targets_;
  std::vector<std::vector<std::string>> externals_;
};

// Token maps keyed by the items' identity texts.
template <class Item, class Remap>
ImportStatus canonical_tokens(const std::optional<std::vector<Item>>& items,
                              const IdentityRemap& names, Remap remap,
                              import_hashmap::TextKeyedMap<std::string>& out) {
  if (!items) return {};
  CollectedRemap collected;
  for (const Item& item : *items) TARN_TRY_STATUS(remap(item.id, names, collected));
  out.reserve(collected.size());
  for (auto& [id, token] : collected) out.insert_or_assign(id.format_lower_hyphenated(), token);
  return {};
}

}  // namespace

ReuseFingerprint unique_reuse_fingerprint(const pcb::PcbFootprintDefinition& definition) {
  ReuseFingerprint fingerprint{.reuse_key = import_iter::unique_key_text(definition.id),
                               .pad_tokens = {},
                               .text_tokens = {}};
  import_iter::unique_keys(definition.pads, fingerprint.pad_tokens);
  if (definition.text) {
    for (const pcb::PcbLocalText& text : *definition.text) {
      fingerprint.text_tokens.insert_or_assign(text.id.format_lower_hyphenated(),
                                               import_iter::unique_key_text(text.id));
    }
  }
  return fingerprint;
}

ImportResult<ReuseFingerprint> fingerprint_footprint_definition(
    const pcb::PcbFootprintDefinition& definition, std::span<const base::JsonValue> models,
    ImportReuseWork* work, LabelMemo* memo) {
  if (work) ++work->definitions;
  auto value = serialization::to_json_value(definition);
  if (!value) return std::unexpected(invalid("serialize reusable footprint: " + value.error()));
  const FootprintRoleNode& roles = footprint_declaration_once();
  IdentityGraph graph;
  std::vector<std::string> path;
  TARN_TRY_STATUS(collect_identity_graph(*value, &roles, path, std::nullopt, graph));
  const std::size_t n = graph.nodes.size();
  if (work) {
    work->nodes += n;
    work->edges += graph.edges;
    work->initial_hashes += n;
    work->max_nodes = std::max<std::uint64_t>(work->max_nodes, n);
  }
  Refinement refinement(graph, work, memo);
  auto labels = refinement.initial_labels();
  if (!labels) return std::unexpected(std::move(labels).error());
  auto outcome = refinement.refine(*labels);
  if (!outcome) return std::unexpected(std::move(outcome).error());
  if (*outcome == Outcome::Unique) return unique_reuse_fingerprint(definition);

  std::vector<import_iter::IdentityNode> named;
  named.reserve(n);
  for (const IdentityNode& node : graph.nodes) named.push_back({node.id, node.declaration});
  IdentityRemap names;
  import_iter::format_pairs_into_map(named, *labels, names);

  ReuseFingerprint fingerprint;
  TARN_TRY_STATUS(
      canonical_tokens(definition.pads, names, remap_pad_identity, fingerprint.pad_tokens));
  TARN_TRY_STATUS(
      canonical_tokens(definition.text, names, remap_text_identity, fingerprint.text_tokens));
  std::optional<std::string> canonical =
      rebound_text(*value, &roles, names, path, FormText::Canonical);
  if (!canonical) return std::unexpected(invalid("reusable footprint root was removed by policy"));

  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(models.size());
  for (std::size_t i = 0; i < models.size(); ++i)
    keys.emplace_back(compact_json_text(models[i]), i);
  import_order::sort_text_index_pairs(keys);
  std::vector<base::JsonValue> sorted;
  sorted.reserve(models.size());
  for (const auto& [text, index] : keys) sorted.push_back(models[index]);
  fingerprint.reuse_key = fingerprint_hash_of_canonical(*canonical, sorted);
  return fingerprint;
}

}  // namespace kicad_import::footprint_reuse
