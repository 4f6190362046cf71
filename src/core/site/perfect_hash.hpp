#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "site/embedded_table.hpp"

namespace korvel {

// Entry index that `key` would occupy in a map with these parameters.
std::size_t perfect_hash_index(std::uint64_t hash_key, std::span<const Displacement> displacements,
                               std::size_t entry_count, std::string_view key);

template <class Entry>
const Entry* perfect_lookup(const PerfectMap<Entry>& map, std::string_view key) {
  if (map.entries.empty() || map.displacements.empty()) return nullptr;
  const Entry& candidate =
      map.entries[perfect_hash_index(map.hash_key, map.displacements, map.entries.size(), key)];
  return candidate.key == key ? &candidate : nullptr;
}

struct PerfectHashLayout {
  std::uint64_t hash_key;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> order;  // order[i] = index into the input keys of entry i
};

// Finds a hash key and displacements placing every (distinct) key on its own
// entry. Nothing when the keys repeat.
std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace korvel
