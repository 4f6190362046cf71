// Build-time generator of an embedded file table: compresses every file of a
// folder with Brotli, hashes the scripts for the content-security policy and
// writes a C++ source holding the perfect-hash maps the host looks keys up in.
//
//   korvel_embed <folder> <function name> <output.cpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sodium.h>

#include "site/brotli_codec.hpp"
#include "site/perfect_hash.hpp"

namespace fs = std::filesystem;
using korvel::CspHashKind;

namespace {

struct Hash {
  CspHashKind kind;
  std::string source;
};

struct File {
  std::string key;
  std::vector<std::uint8_t> compressed;
  std::size_t plain_size;
  std::vector<Hash> inline_hashes;  // HTML pages only
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Hashes of the inline <script> (without src) and <style> elements of a page.
std::vector<Hash> inline_hashes(std::string_view html) {
  std::vector<Hash> hashes;
  const std::string folded = lower(html);
  for (const auto& [tag, kind] : {std::pair{std::string("script"), CspHashKind::script},
                                  std::pair{std::string("style"), CspHashKind::style}}) {
    const std::string open = "<" + tag;
    const std::string close = "</" + tag;
    for (std::size_t at = folded.find(open); at != std::string::npos; at = folded.find(open, at + 1)) {
      const char next = at + open.size() < folded.size() ? folded[at + open.size()] : '>';
      if (next != '>' && !std::isspace(static_cast<unsigned char>(next))) continue;
      const std::size_t tag_end = folded.find('>', at);
      if (tag_end == std::string::npos) break;
      const std::string attributes = folded.substr(at, tag_end - at);
      const std::size_t body_end = folded.find(close, tag_end);
      if (body_end == std::string::npos) break;
      const bool external = kind == CspHashKind::script && attributes.find(" src=") != std::string::npos;
      if (!external) hashes.push_back({kind, sha256_source(html.substr(tag_end + 1, body_end - tag_end - 1))});
      at = body_end;
    }
  }
  return hashes;
}

std::string cpp_string(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string cpp_bytes(const std::vector<std::uint8_t>& data) {
  // Octal escapes are never extended by the next byte, unlike hex ones; long
  // literals are split to keep each line short.
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 64) {
    const auto n = std::min<std::size_t>(64, data.size() - i);
    out += "\n    " + cpp_string({reinterpret_cast<const char*>(data.data() + i), n});
  }
  return data.empty() ? "\"\"" : out;
}

const char* kind_name(CspHashKind kind) {
  return kind == CspHashKind::script ? "korvel::CspHashKind::script" : "korvel::CspHashKind::style";
}

std::string hash_list(const std::vector<Hash>& hashes) {
  std::string out;
  for (const auto& h : hashes) out += "    {" + std::string(kind_name(h.kind)) + ", " + cpp_string(h.source) + "},\n";
  return out;
}

template <class Item>
std::optional<korvel::PerfectHashLayout> layout_of(const std::vector<Item>& items) {
  std::vector<std::string_view> keys;
  for (const auto& item : items) keys.push_back(item.key);
  return korvel::build_perfect_hash(keys);
}

std::string displacement_list(const korvel::PerfectHashLayout& layout) {
  std::string out;
  for (const auto& d : layout.displacements)
    out += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
  return out;
}

std::string span_of(const std::string& array, std::size_t count) {
  return count == 0 ? "{}" : "{" + array + ", " + std::to_string(count) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: korvel_embed <folder> <function name> <output.cpp>\n";
    return 2;
  }
  if (sodium_init() < 0) return 1;
  const fs::path root = argv[1];
  const std::string function = argv[2];
  if (!fs::is_directory(root)) {
    std::cerr << "korvel_embed: no folder " << root << "\n";
    return 1;
  }

  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());

  std::vector<File> files;
  std::vector<Hash> script_hashes;
  std::size_t plain_total = 0, compressed_total = 0;
  for (const auto& path : paths) {
    const std::string relative = fs::relative(path, root).generic_string();
    if (relative.starts_with(".")) continue;  // build stamps and the like
    const auto plain = read_file(path);
    const std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
    File file{"/" + relative, korvel::brotli_compress(plain), plain.size(), {}};
    if (file.compressed.empty() && !plain.empty()) {
      std::cerr << "korvel_embed: cannot compress " << path << "\n";
      return 1;
    }
    if (file.key.ends_with(".js")) script_hashes.push_back({CspHashKind::script, sha256_source(text)});
    if (file.key.ends_with(".html")) file.inline_hashes = inline_hashes(text);
    plain_total += plain.size();
    compressed_total += file.compressed.size();
    files.push_back(std::move(file));
  }

  std::vector<const File*> pages;
  for (const auto& f : files)
    if (f.key.ends_with(".html")) pages.push_back(&f);
  struct PageKey { std::string_view key; };
  std::vector<PageKey> page_keys;
  for (const File* p : pages) page_keys.push_back({p->key});

  const auto file_layout = layout_of(files);
  const auto page_layout = layout_of(page_keys);
  if (!file_layout || !page_layout) {
    std::cerr << "korvel_embed: no perfect hash found\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by korvel_embed from " << root.generic_string() << ". Do not edit.\n"
      << "#include \"site/embedded_table.hpp\"\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    out << "const char data_" << i << "[] = " << cpp_bytes(files[i].compressed) << ";\n";
  out << "\nconst korvel::EmbeddedFile files[] = {\n";
  for (std::size_t index : file_layout->order) {
    const File& f = files[index];
    out << "    {" << cpp_string(f.key) << ", {reinterpret_cast<const std::uint8_t*>(data_" << index
        << "), " << f.compressed.size() << "}},\n";
  }
  out << "};\n\nconst korvel::Displacement file_displacements[] = {\n" << displacement_list(*file_layout)
      << "};\n\n";
  if (!script_hashes.empty())
    out << "const korvel::CspHash script_hashes[] = {\n" << hash_list(script_hashes) << "};\n\n";
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (!pages[i]->inline_hashes.empty())
      out << "const korvel::CspHash page_hashes_" << i << "[] = {\n" << hash_list(pages[i]->inline_hashes) << "};\n";
  if (!pages.empty()) {
    out << "\nconst korvel::PageHashes pages[] = {\n";
    for (std::size_t index : page_layout->order)
      out << "    {" << cpp_string(pages[index]->key) << ", "
          << span_of("page_hashes_" + std::to_string(index), pages[index]->inline_hashes.size()) << "},\n";
    out << "};\n\nconst korvel::Displacement page_displacements[] = {\n" << displacement_list(*page_layout)
        << "};\n";
  }
  out << "\n}  // namespace\n\nconst korvel::EmbeddedTable& " << function << "() {\n"
      << "  static const korvel::EmbeddedTable table{\n"
      << "      {" << file_layout->hash_key << "ull, " << span_of("file_displacements", file_layout->displacements.size())
      << ", " << span_of("files", files.size()) << "},\n"
      << "      " << span_of("script_hashes", script_hashes.size()) << ",\n"
      << "      {" << page_layout->hash_key << "ull, "
      << span_of("page_displacements", page_layout->displacements.size()) << ", "
      << span_of("pages", pages.size()) << "},\n"
      << "  };\n  return table;\n}\n";

  const fs::path output = argv[3];
  const std::string text = out.str();
  // Rewriting an unchanged table would recompile it for nothing.
  if (fs::exists(output)) {
    const auto old = read_file(output);
    if (std::string(old.begin(), old.end()) == text) return 0;
  }
  std::ofstream(output, std::ios::binary) << text;
  std::cout << "embedded " << files.size() << " files: " << compressed_total << " compressed bytes for "
            << plain_total << " plain bytes\n";
  return 0;
}
