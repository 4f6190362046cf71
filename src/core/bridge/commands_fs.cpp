/*
 * Carries out the "fs" group's mkdir and write_file calls. Each one reads and checks its
 * arguments, places the path under an optional base folder, and asks the scope check for the real
 * path before it touches the file system with POSIX calls. mkdir takes its path and options from a
 * JSON object. write_file takes its content from the body or from a JSON byte list, and its path
 * and options from request headers. Failures come back as CommandError texts that hold the path as
 * the client gave it and the system's own error text.
 */
#include "bridge/commands_fs.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "bridge/commands_path.hpp"
#include "bridge/path_scope_resolve.hpp"
#include "site/asset_path.hpp"

namespace korvel {
namespace {

// Turns an errno value into the system's text for it.
std::string os_error(int code) { return std::generic_category().message(code); }

// A text is valid UTF-8 exactly when lossy decoding leaves it unchanged.
bool valid_utf8(std::string_view bytes) { return utf8_lossy(bytes) == bytes; }

// The path a file command works on: `path` under the base folder when one is
// given (an absolute `path` does not leave the base: it is appended to it).
Result<std::string, CommandError> with_base(const std::string& path, std::optional<int> base,
                                            const UserFolders& folders) {
  if (!base) return path;
  auto folder = base_directory(*base, folders);
  // A base code with no folder behind it, or with an empty folder, fails as "unknown path".
  if (!folder) return CommandError{"unknown path"};
  return join_paths({*folder, path});
}

// This resets `valid` to true, so it must be the first option reader called, because flag_member
// only ever clears `valid`. A baseDir that is absent or null means no base. Any other value must
// be an integer from 0 to 1000, or `valid` turns false. Options that are not an object give no
// base and stay valid.
std::optional<int> base_member(const nlohmann::json& options, bool& valid) {
  valid = true;
  if (!options.is_object()) return std::nullopt;
  const auto found = options.find("baseDir");
  if (found == options.end() || found->is_null()) return std::nullopt;
  if (!found->is_number_integer() || found->get<std::int64_t>() < 0 || found->get<std::int64_t>() > 1000) {
    valid = false;
    return std::nullopt;
  }
  return static_cast<int>(found->get<std::int64_t>());
}

// Absent or null means the option was not given, so the caller's value_or default applies. A value
// that is not a boolean clears `valid` and is also read as not given.
std::optional<bool> flag_member(const nlohmann::json& options, std::string_view name, bool& valid) {
  if (!options.is_object()) return std::nullopt;
  const auto found = options.find(name);
  if (found == options.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean()) {
    valid = false;
    return std::nullopt;
  }
  return found->get<bool>();
}

CommandError forbidden(std::string_view path) { return {"forbidden path: " + std::string(path)}; }

// Creates `path` and, when `recursive`, each missing folder above it. A
// folder that is already there is no error.
std::optional<int> make_folders(const std::string& path, bool recursive) {
  // The 0777 passed to mkdir is narrowed by the process umask. EEXIST counts as success only when
  // the thing already there is a folder; a plain file at that name is returned as the error.
  const auto make_one = [](const std::string& folder) -> std::optional<int> {
    if (mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
    const int error = errno;
    struct stat info;
    if (error == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return std::nullopt;
    return error;
  };
  if (recursive) {
    // Searching from index 1 skips a leading root slash. For "/a/b/c" this makes "/a" and "/a/b"
    // here and "/a/b/c" below, and the first failure stops the walk.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
      if (auto error = make_one(path.substr(0, slash))) return error;
  }
  return make_one(path);
}

CommandResult mkdir_command(const CommandCall& call, const UserFolders& folders) {
  const nlohmann::json* args = argument_object(call);
  const std::string* path = args ? text_member(*args, "path") : nullptr;
  if (!path) return invalid_args(call, "`path` must be a text");
  // A missing `options` member reads as an empty object, so every option keeps its default.
  const nlohmann::json options = args->value("options", nlohmann::json::object());
  bool valid = true;
  const std::optional<int> base = base_member(options, valid);
  const bool recursive = flag_member(options, "recursive", valid).value_or(false);
  if (!valid) return invalid_args(call, "`options` holds a value of the wrong kind");

  // The shown path is used in messages, while the real path returned by the scope check is where
  // the folders are made.
  auto target = with_base(*path, base, folders);
  if (!target) return target.error();
  const std::string& shown = target.value();
  const auto real = is_path_allowed(call.scope, call.group_scope, shown);
  if (!real) return forbidden(shown);
  if (auto error = make_folders(*real, recursive))
    return CommandError{"failed to create directory at path: " + shown + " with error: " + os_error(*error)};
  return CommandValue(nlohmann::json(nullptr));
}

// The file's bytes: the raw body, or, from the message channel, a JSON list
// of byte values.
std::optional<Bytes> content_of(const CommandCall& call) {
  // A raw body is taken whole, even when it is empty. A JSON argument must be an array of unsigned
  // integers up to 255: [104, 105] gives two bytes, while [256] or [-1] fails the whole content.
  if (const auto* raw = std::get_if<Bytes>(&call.argument)) return *raw;
  const auto& json = std::get<nlohmann::json>(call.argument);
  if (!json.is_array()) return std::nullopt;
  Bytes bytes;
  bytes.reserve(json.size());
  for (const auto& item : json) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

CommandResult write_file_command(const CommandCall& call, const UserFolders& folders) {
  const auto content = content_of(call);
  if (!content) return invalid_args(call, "the file's content must be raw bytes");

  // The path travels percent-encoded in the "path" header, so it is decoded before the UTF-8
  // check.
  const std::string* header = find_header(call.headers, "path");
  if (!header) return CommandError{"missing file path"};
  const std::string path = percent_decode(*header);
  if (!valid_utf8(path)) return CommandError{"path is not a valid UTF-8"};

  nlohmann::json options = nlohmann::json::object();
  // Empty, "null" and "undefined" headers mean there are no options. Any other text must parse as
  // a JSON object, because a failed parse yields a discarded value that is not an object.
  if (const std::string* text = find_header(call.headers, "options");
      text && !text->empty() && *text != "null" && *text != "undefined") {
    options = nlohmann::json::parse(*text, nullptr, false);
    if (!options.is_object()) return invalid_args(call, "the `options` header is not a JSON object");
  }
  bool valid = true;
  // base_member is called before the flag readers because it resets `valid`.
  const std::optional<int> base = base_member(options, valid);
  const bool append = flag_member(options, "append", valid).value_or(false);
  // create defaults to true, so a missing file is made unless the client turns this off.
  const bool create = flag_member(options, "create", valid).value_or(true);
  const bool create_new = flag_member(options, "createNew", valid).value_or(false);
  mode_t mode = 0666;
  if (const auto found = options.find("mode"); found != options.end() && !found->is_null()) {
    // Values above 07777 are refused; 04755, for example, is accepted and becomes 0755.
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > 07777) valid = false;
    // Permission bits only: a page must not make a setuid, setgid or sticky
    // file. open() applies the umask to what is left.
    else mode = static_cast<mode_t>(found->get<std::uint64_t>() & 0777);
  }
  if (!valid) return invalid_args(call, "the `options` header holds a value of the wrong kind");

  auto target = with_base(path, base, folders);
  if (!target) return target.error();
  const std::string& shown = target.value();
  const auto real = is_path_allowed(call.scope, call.group_scope, shown);
  if (!real) return forbidden(shown);

  // The checked path has no link left in it; O_NOFOLLOW keeps a link put
  // there since from being followed out of the scope.
  int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
  // createNew adds O_CREAT together with O_EXCL, so the open fails if the file already exists,
  // whatever `create` says. With both create and createNew false, a missing file makes the open
  // fail.
  if (create || create_new) flags |= O_CREAT;
  if (create_new) flags |= O_EXCL;
  const int fd = open(real->c_str(), flags, mode);
  if (fd < 0)
    return CommandError{"failed to open file at path: " + shown + " with error: " + os_error(errno)};
  std::size_t written = 0;
  int error = 0;
  // write may write less than it was asked to, so the loop carries on from `written` until every
  // byte is out. An interrupted write is retried, and any other error stops the loop.
  while (written < content->size()) {
    const ssize_t n = write(fd, content->data() + written, content->size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // The file is closed in every case. A close failure is reported only when the writes went well,
  // and an EINTR from close is not counted as a failure.
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0)
    return CommandError{"failed to write bytes to file at path: " + shown + " with error: " + os_error(error)};
  return CommandValue(nlohmann::json(nullptr));
}

}  // namespace


// The handlers copy `folders`, so the table does not depend on the caller's object staying alive.
void add_fs_commands(CommandTable& table, const UserFolders& folders) {
  table.add(bridge_commands::make_directory, [folders](const CommandCall& call) { return mkdir_command(call, folders); });
  table.add(bridge_commands::write_file, [folders](const CommandCall& call) { return write_file_command(call, folders); });
}

}  // namespace korvel
