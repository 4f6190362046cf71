/*
 * Reads the embedded client table. Files and per-page hashes are both found through
 * perfect_lookup, and file bytes are decompressed on every call.
 */
#include "site/embedded_table.hpp"

#include "site/brotli_codec.hpp"
#include "site/perfect_hash.hpp"

namespace korvel {

const EmbeddedFile* find_embedded(const EmbeddedTable& table, std::string_view key) {
  return perfect_lookup(table.files, key);
}

std::optional<std::vector<std::uint8_t>> get_embedded_file(const EmbeddedTable& table,
                                                           std::string_view key) {
  const EmbeddedFile* file = find_embedded(table, key);
  if (!file) return std::nullopt;
  auto plain = brotli_decompress(file->compressed);
  // The decompression message is dropped, so callers see the same empty result as for an absent
  // key.
  if (!plain) return std::nullopt;
  return std::move(plain).value();
}

std::vector<CspHash> csp_hashes(const EmbeddedTable& table, std::string_view page_key) {
  std::vector<CspHash> hashes(table.script_hashes.begin(), table.script_hashes.end());
  // A page with no entry still gets the client-wide script hashes.
  if (const PageHashes* page = perfect_lookup(table.pages, page_key))
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  return hashes;
}

}  // namespace korvel
