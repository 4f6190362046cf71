#pragma once

#include <map>
#include <string>
#include <vector>

#include "site/brotli_codec.hpp"
#include "site/embedded_table.hpp"
#include "site/perfect_hash.hpp"

namespace korvel::fixtures {

// An embedded table built at run time from in-memory files, for cases the
// generated tables cannot show (missing start page, damaged data).
class OwnedTable {
 public:
  // `raw` entries are stored as given instead of being compressed.
  explicit OwnedTable(const std::map<std::string, std::string>& files,
                      const std::map<std::string, std::string>& raw = {}) {
    for (const auto& [key, text] : files)
      add(key, brotli_compress(std::vector<std::uint8_t>(text.begin(), text.end())));
    for (const auto& [key, bytes] : raw) add(key, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    std::vector<std::string_view> key_views(keys_.begin(), keys_.end());
    layout_ = *build_perfect_hash(key_views);
    for (std::size_t index : layout_.order) entries_.push_back({keys_[index], data_[index]});
    table_.files = {layout_.hash_key, layout_.displacements, entries_};
  }

  const EmbeddedTable& table() const { return table_; }

 private:
  void add(const std::string& key, std::vector<std::uint8_t> bytes) {
    keys_.push_back(key);
    data_.push_back(std::move(bytes));
  }

  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> data_;
  PerfectHashLayout layout_;
  std::vector<EmbeddedFile> entries_;
  EmbeddedTable table_{};
};

}  // namespace korvel::fixtures
