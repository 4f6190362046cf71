#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korvel {

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

// A perfect-hash map: the hash key and displacements send every stored key to
// its own entry, so a lookup costs one hash and one comparison.
template <class Entry>
struct PerfectMap {
  std::uint64_t hash_key;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;
};

struct EmbeddedFile {
  std::string_view key;                     // "/"-rooted path in the client build
  std::span<const std::uint8_t> compressed;  // Brotli stream
};

enum class CspHashKind { script, style };

struct CspHash {
  CspHashKind kind;
  std::string_view source;  // 'sha256-<base64>'
};

struct PageHashes {
  std::string_view key;
  std::span<const CspHash> hashes;  // inline scripts and styles of the page
};

// The descriptor of the client files built into the program.
struct EmbeddedTable {
  PerfectMap<EmbeddedFile> files;
  std::span<const CspHash> script_hashes;
  PerfectMap<PageHashes> pages;
};

enum class DecodeError { unexpected_eof, corrupt };

const EmbeddedFile* find_embedded(const EmbeddedTable& table, std::string_view key);

// Plain bytes of the file under `key`, or nothing when the key is absent or
// its data does not decompress.
std::optional<std::vector<std::uint8_t>> get_embedded_file(const EmbeddedTable& table,
                                                           std::string_view key);

// Script hashes of the whole client followed by the page's own inline hashes.
std::vector<CspHash> csp_hashes(const EmbeddedTable& table, std::string_view page_key);

}  // namespace korvel
