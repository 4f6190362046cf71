/*
 * Builds and queries displacement-based perfect hashes. Each key's SipHash-1-3 output picks a
 * bucket and two mixing terms. Each bucket gets one displacement pair that sends its keys to free
 * slots, and a lookup repeats that arithmetic to reach one slot. The build retries whole layouts
 * under new hash keys until every bucket fits.
 */
#include "site/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <set>

#include "site/siphash.hpp"

namespace korvel {
namespace {

struct KeyHashes {
  std::uint32_t g, f1, f2;
};

// The hash key is used as k1. g (the high half of h1) picks the bucket; f1 (the low half of h1)
// and f2 (the low half of h2) feed the displacement.
KeyHashes hash_key_text(std::uint64_t hash_key, std::string_view key) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
  const Hash128 h = siphash13_128(0, hash_key, {bytes, key.size()});
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
          static_cast<std::uint32_t>(h.h2)};
}

std::uint32_t displaced(const KeyHashes& h, std::uint32_t d1, std::uint32_t d2) {
  // Unsigned 32-bit arithmetic wraps, which is the intended modulo 2^32.
  return d2 + h.f1 * d1 + h.f2;
}

// Keys per displacement pair; five keeps the search fast and the table small.
constexpr std::size_t kBucketLoad = 5;

std::optional<PerfectHashLayout> try_hash_key(std::uint64_t hash_key,
                                              std::span<const std::string_view> keys) {
  const std::size_t n = keys.size();
  // Rounds up: 12 keys give (12 + 4) / 5 = 3 buckets.
  const std::size_t bucket_count = (n + kBucketLoad - 1) / kBucketLoad;
  std::vector<KeyHashes> hashes;
  hashes.reserve(n);
  for (auto key : keys) hashes.push_back(hash_key_text(hash_key, key));

  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
  std::vector<std::size_t> bucket_order(bucket_count);
  std::iota(bucket_order.begin(), bucket_order.end(), 0);
  // The largest buckets are placed first, while most slots are free. The stable sort keeps equal
  // sizes in index order, so builds repeat exactly.
  std::stable_sort(bucket_order.begin(), bucket_order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slots(n, kFree);
  std::vector<Displacement> displacements(bucket_count, Displacement{0, 0});
  std::vector<std::size_t> placed;

  for (std::size_t b : bucket_order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool done = false;
    for (std::uint32_t d1 = 0; d1 < n && !done; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !done; ++d2) {
        placed.clear();
        bool fits = true;
        for (std::size_t key : members) {
          // Example with n = 12: f1 = 10, f2 = 3 and the pair (2, 5) give 5 + 10*2 + 3 = 28, which
          // is slot 28 % 12 = 4.
          const std::size_t slot = displaced(hashes[key], d1, d2) % n;
          if (slots[slot] != kFree) {
            fits = false;
            break;
          }
          slots[slot] = key;
          placed.push_back(slot);
        }
        if (fits) {
          displacements[b] = {d1, d2};
          done = true;
        } else {
          for (std::size_t slot : placed) slots[slot] = kFree;
        }
      }
    }
    // All n*n pairs failed for this bucket, so the caller moves on to another hash key.
    if (!done) return std::nullopt;
  }
  // Every key took a distinct slot among n, so `slots` is a full permutation of key indices.
  return PerfectHashLayout{hash_key, std::move(displacements), std::move(slots)};
}

}  // namespace

std::size_t perfect_hash_index(std::uint64_t hash_key, std::span<const Displacement> displacements,
                               std::size_t entry_count, std::string_view key) {
  const KeyHashes h = hash_key_text(hash_key, key);
  // `displacements` must be the build's bucket list and `entry_count` its key count, both
  // non-zero. An absent key still yields some index, so callers must compare keys.
  const Displacement& d = displacements[h.g % displacements.size()];
  return displaced(h, d.d1, d.d2) % entry_count;
}

std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys) {
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) return std::nullopt;
  // No keys give empty tables, for which perfect_lookup returns nullptr.
  if (keys.empty()) return PerfectHashLayout{0, {}, {}};
  // A fixed sequence of hash keys keeps builds of the same files identical.
  std::uint64_t hash_key = 0x6b6f7276656c3031ULL;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    if (auto layout = try_hash_key(hash_key, keys)) return layout;
    // A linear congruential step gives the next hash key.
    hash_key = hash_key * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  return std::nullopt;
}

}  // namespace korvel
