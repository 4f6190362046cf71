/*
 * Checks how a downloaded update package is recognised by its first bytes and turned into an
 * installer file. recognise_package maps a byte prefix to a PackageFormat. write_installer copies
 * a setup program or installer package, or takes the first one out of a zip archive, into a new
 * folder made by make_update_folder. A failure adds nothing beside the package. make_zip builds
 * real archives with libzip, so extraction runs against genuine zip data.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <zip.h>

#include "updater/installer_package.hpp"
#include "updater_test_support.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

using testing::downloaded;

// directory_iterator gives no fixed order, so this is compared only where exactly one entry is
// expected.
std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
  return files;
}

// A zip archive made with libzip; names ending in "/" become folders.
std::vector<std::uint8_t> make_zip(const testing::TempDir& dir,
                                   const std::vector<std::pair<std::string, std::string>>& entries) {
  // Every call writes the same file name and ZIP_TRUNCATE empties any earlier archive, so callers
  // get the bytes back before the next call.
  const fs::path file = dir / "archive.zip";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  for (const auto& [name, content] : entries) {
    if (name.ends_with('/')) {
      // Folder entries carry no data, so their content string is ignored.
      zip_dir_add(archive, name.c_str(), 0);
      continue;
    }
    // With freep set to 0, libzip neither copies nor frees content and reads it only at zip_close,
    // so the entries vector must outlive that call.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    EXPECT_GE(zip_file_add(archive, name.c_str(), source, 0), 0) << name;
  }
  EXPECT_EQ(zip_close(archive), 0);
  return testing::read_bytes(file);
}

// Each format needs its whole prefix. Just M, or one byte short of the eight-byte prefix, is not
// recognised. Of the PK prefixes, only the three listed map to zip_archive. Empty input gives
// nullopt rather than an error.
TEST(InstallerPackage, RecognisesPackagesByTheirFirstBytes) {
  const struct {
    std::vector<std::uint8_t> start;
    std::optional<PackageFormat> format;
  } cases[] = {
      {bytes("MZ\x90"), PackageFormat::setup_program},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0}, PackageFormat::installer_package},
      {bytes("PK\x03\x04"), PackageFormat::zip_archive},
      {bytes("PK\x05\x06"), PackageFormat::zip_archive},
      {bytes("PK\x07\x08"), PackageFormat::zip_archive},
      {bytes("M"), std::nullopt},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, std::nullopt},
      {bytes("PK\x01\x02"), std::nullopt},
      {bytes("\x7f" "ELF"), std::nullopt},
      {bytes("!<arch>\n"), std::nullopt},
      {{}, std::nullopt},
  };
  // The row length is printed because the bytes themselves may not be printable.
  for (const auto& c : cases) EXPECT_EQ(recognise_package(c.start), c.format) << c.start.size();
}

// Both direct formats are copied unchanged to korvel-<version>-installer plus the extension of
// their format. That file is the only one in a new folder directly under the temp root, and the
// folder's name contains -updater-. Two calls on the same root give different folders.
TEST(InstallerPackage, MakesTheInstallerInThePrivateFolderOfItsUpdate) {
  testing::TempDir temp;
  const struct {
    std::vector<std::uint8_t> package;
    const char* extension;
    PackageFormat format;
  } cases[] = {
      {bytes("MZ setup program"), ".exe", PackageFormat::setup_program},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 'm', 's', 'i'}, ".msi", PackageFormat::installer_package},
  };
  for (const auto& c : cases) {
    const auto written = write_installer(downloaded(temp, c.package), "1.3.0-beta.1");
    ASSERT_TRUE(written.ok());
    const auto& w = written.value();
    EXPECT_EQ(w.format, c.format);
    EXPECT_EQ(w.folder.parent_path(), temp.path());
    EXPECT_NE(w.folder.filename().string().find("-updater-"), std::string::npos);
    EXPECT_EQ(w.file.parent_path(), w.folder);
    EXPECT_EQ(w.file.filename(), std::string("korvel-1.3.0-beta.1-installer") + c.extension);
    EXPECT_EQ(testing::read_bytes(w.file), c.package);
    EXPECT_EQ(files_in(w.folder), std::vector<fs::path>{w.file.filename()});
    struct stat info {};
    ASSERT_EQ(stat(w.folder.c_str(), &info), 0);
    // Only the permission bits are compared, because st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_NE(make_update_folder(temp.path()), make_update_folder(temp.path()));
}

// The chosen entry is the first in archive order whose name ends in .exe or .msi. The upper-case
// .EXE also counts. So bin/Setup.EXE, after a folder and a text file, wins over b.msi, and
// Korvel.msi wins over setup.exe. The written file takes the extension of the chosen entry, and
// its folder still holds one file.
TEST(InstallerPackage, TakesTheFirstInstallerOutOfAZipArchive) {
  testing::TempDir temp;
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* content;
    const char* extension;
  } cases[] = {
      {"exe after other files", {{"docs/", ""}, {"readme.txt", "r"}, {"bin/Setup.EXE", "MZ exe"}, {"b.msi", "msi"}},
       "MZ exe", ".exe"},
      {"msi first", {{"Korvel.msi", "msi bytes"}, {"setup.exe", "MZ"}}, "msi bytes", ".msi"},
      // Entry names never become paths: this one is written under the fixed name.
      {"name climbing out", {{"../../escape.exe", "MZ climbing"}}, "MZ climbing", ".exe"},
  };
  for (const auto& c : cases) {
    const auto written = write_installer(downloaded(temp, make_zip(temp, c.entries)), "1.3.0");
    ASSERT_TRUE(written.ok()) << c.name;
    EXPECT_EQ(written.value().file.filename(), std::string("korvel-1.3.0-installer") + c.extension) << c.name;
    EXPECT_EQ(testing::read_text(written.value().file), c.content) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(written.value().folder), fs::directory_iterator()), 1) << c.name;
  }
  // escape.exe must not appear in the folder above the temp root.
  EXPECT_FALSE(fs::exists(temp.path().parent_path() / "escape.exe"));
}

// An unrecognised or empty file fails as a format error. A zip fails as an install error when no
// entry ends in .exe or .msi (app.exe.txt does not count) or when its body is not a real archive.
TEST(InstallerPackage, FailsOnPackagesItCannotInstall) {
  testing::TempDir temp;
  const struct {
    const char* name;
    std::vector<std::uint8_t> package;
    const char* error;
  } cases[] = {
      {"unknown format", bytes("#!/bin/sh\n"), "invalid updater binary format"},
      {"empty", {}, "invalid updater binary format"},
      {"zip without installer", make_zip(temp, {{"readme.txt", "r"}, {"app.exe.txt", "x"}}),
       "Failed to install package"},
      {"damaged zip", bytes("PK\x03\x04 not really an archive"), "Failed to install package"},
  };
  for (const auto& c : cases) {
    const fs::path package = downloaded(temp, c.package);
    const auto written = write_installer(package, "1.3.0");
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_EQ(written.error().message, c.error) << c.name;
    // Nothing is added beside the package by a failure.
    EXPECT_EQ(files_in(package.parent_path()), std::vector<fs::path>{"package"}) << c.name;
  }
}

TEST(InstallerPackage, MakesNoUpdateFolderInAFolderThatIsNotThere) {
  // No folder is given when the root does not exist.
  EXPECT_FALSE(make_update_folder("/nonexistent-korvel-folder").has_value());
}

}  // namespace
}  // namespace korvel
