/*
 * Recognises a verified update package by its leading bytes and turns it into one installer file
 * with a fixed name in the update's own folder. A setup program or installer package is renamed in
 * place. From a zip archive, libzip streams out the first entry ending in ".exe" or ".msi", and
 * the archive is then deleted. make_update_folder must have made the package's parent folder
 * first, because the installer is written beside the package and that folder is later removed
 * whole.
 */
#include "updater/installer_package.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#ifndef _WIN32
#include <stdlib.h>
#else
#include "common/system_random.hpp"
#endif

namespace korvel {
namespace {

UpdaterError bad_format() { return {UpdaterErrorKind::invalid_binary_format, "invalid updater binary format"}; }
UpdaterError install_failed() { return {UpdaterErrorKind::install_failed, "Failed to install package"}; }
UpdaterError io_error() { return {UpdaterErrorKind::io, "i/o error"}; }

// Returns false when there are fewer bytes than the prefix, so a short or empty file is never
// recognised.
bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Only the name's letters are folded to lower case, so `ext` must be given in lower case.
// "Setup.EXE" matches ".exe", but a name that is just ".exe" does not, because the name must be
// longer than the extension.
bool has_extension(std::string_view name, std::string_view ext) {
  if (name.size() <= ext.size()) return false;
  const std::string_view tail = name.substr(name.size() - ext.size());
  return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
  });
}

// The version comes from a checked manifest; keeping only the characters of
// the version grammar makes sure it can never name another folder.
std::string file_name_part(std::string_view version) {
  // Every other character is dropped. For example, "../1.0" becomes "..1.0", which holds no path
  // separator.
  std::string out;
  for (char c : version)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '+')
      out += c;
  return out;
}

}  // namespace

std::optional<std::filesystem::path> make_update_folder(const std::filesystem::path& root) {
#ifndef _WIN32
  std::string pattern = (root / "korvel-updater-XXXXXX").string();
  // mkdtemp replaces the six X's in place and creates the folder with owner-only permissions;
  // `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return std::filesystem::path(pattern);
#else
  // Each attempt names the folder with 8 hex digits, one from the low four bits of each random
  // byte. create_directory returns false without an error when the name already exists, which
  // leads to another try. A real error, or 16 collisions, gives nothing.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::array<std::uint8_t, 8> random;
    system_random(random);
    std::string name = "korvel-updater-";
    for (std::uint8_t b : random) name += "0123456789abcdef"[b & 15];
    std::error_code ec;
    const auto folder = root / name;
    if (std::filesystem::create_directory(folder, ec)) return folder;
    if (ec) return std::nullopt;
  }
  return std::nullopt;
#endif
}

namespace {

struct ZipDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileDeleter {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct ZipEntry {
  zip_uint64_t index;
  PackageFormat format;
};

// Entries are scanned in archive order, and the first whose name ends in ".exe" or ".msi", in any
// letter case, wins. Entries whose name libzip cannot give are skipped.
std::optional<ZipEntry> first_installer_entry(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    if (has_extension(name, ".exe")) return ZipEntry{static_cast<zip_uint64_t>(i), PackageFormat::setup_program};
    if (has_extension(name, ".msi")) return ZipEntry{static_cast<zip_uint64_t>(i), PackageFormat::installer_package};
  }
  return std::nullopt;
}

std::optional<PackageFormat> recognise_file(const std::filesystem::path& file) {
  // At most 8 bytes are read, and gcount says how many arrived. A shorter file is checked against
  // only the bytes it has, and an unreadable one against none, which is never recognised.
  std::array<char, 8> start{};
  std::ifstream in(file, std::ios::binary);
  in.read(start.data(), start.size());
  return recognise_package(std::span(reinterpret_cast<const std::uint8_t*>(start.data()),
                                     static_cast<std::size_t>(in.gcount())));
}

// Copies in 64 KiB pieces. A failed read from the archive is an install failure. A write failure
// shows only in the stream state checked after close, where it becomes an i/o error.
Result<Unit, UpdaterError> write_zip_entry(zip_t* archive, zip_uint64_t index, const std::filesystem::path& file) {
  std::unique_ptr<zip_file_t, ZipFileDeleter> entry(zip_fopen_index(archive, index, 0));
  if (!entry) return install_failed();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(64 * 1024);
  while (true) {
    const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (n < 0) return install_failed();
    if (n == 0) break;
    out.write(buffer.data(), static_cast<std::streamsize>(n));
  }
  out.close();
  if (!out) return io_error();
  return Unit{};
}

}  // namespace

std::optional<PackageFormat> recognise_package(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {'M', 'Z'})) return PackageFormat::setup_program;
  if (starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return PackageFormat::installer_package;
  if (starts_with(bytes, {'P', 'K', 3, 4}) || starts_with(bytes, {'P', 'K', 5, 6}) ||
      starts_with(bytes, {'P', 'K', 7, 8}))
    return PackageFormat::zip_archive;
  return std::nullopt;
}

Result<WrittenInstaller, UpdaterError> write_installer(const std::filesystem::path& package,
                                                       std::string_view version) {
  // The format is decided from the file's bytes, not from its name.
  const auto format = recognise_file(package);
  if (!format) return bad_format();

  std::unique_ptr<zip_t, ZipDeleter> archive;
  std::optional<ZipEntry> entry;
  if (*format == PackageFormat::zip_archive) {
    int error = 0;
    archive.reset(zip_open(package.c_str(), ZIP_RDONLY, &error));
    if (!archive) return install_failed();
    entry = first_installer_entry(archive.get());
    if (!entry) return install_failed();
  }

  // For an archive, the entry's format picks the extension. Otherwise the package's own format
  // does, which here can only be setup_program or installer_package.
  const PackageFormat installer = entry ? entry->format : *format;
  const char* extension = installer == PackageFormat::setup_program ? ".exe" : ".msi";
  const std::filesystem::path folder = package.parent_path();
  WrittenInstaller written{folder, folder / ("korvel-" + file_name_part(version) + "-installer" + extension),
                           installer};
  std::error_code ec;
  if (!entry) {
    std::filesystem::rename(package, written.file, ec);
    if (ec) return io_error();
    return written;
  }
  // A partly written file is deleted, so a failure leaves only the package.
  if (auto result = write_zip_entry(archive.get(), entry->index, written.file); !result) {
    std::filesystem::remove(written.file, ec);
    return result.error();
  }
  // The archive is closed before the file it reads from is removed. Removal errors are ignored
  // because the installer is already in place.
  archive.reset();
  std::filesystem::remove(package, ec);
  return written;
}

}  // namespace korvel
