/*
 * Serves the "path" group: text operations on slash-separated paths, plus lookups of the user's
 * base folders. Each handler reads a JSON object argument, answers with a JSON text or boolean,
 * and reports a wrong argument through invalid_args. The fs commands also use join_paths and
 * base_directory to place a path under a base folder.
 */
#include "bridge/commands_path.hpp"

#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "bridge/path_scope_resolve.hpp"

namespace korvel {
namespace {

// A single "/" is kept so the root stays the root: "/a//" becomes "/a" and "///" becomes "/".
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Gives the last part once trailing slashes are dropped: "/a/b/" gives "b", and the root gives an
// empty name.
std::string_view base_name(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path == "/") return {};
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "/a/b/" gives "/a". "/a" gives "/" because a slash at index 0 keeps the root. "a", which has no
// slash, gives ".".
std::string dir_name(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(without_trailing_slashes(path.substr(0, slash == 0 ? 1 : slash)));
}

// Gives the text after the last dot of the last part, without the dot: "x/archive.tar.gz" gives
// "gz". A name with no dot, or whose only dot is its first character such as ".bashrc", gives an
// empty text.
std::string_view extension(std::string_view path) {
  const std::string_view name = base_name(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

// The text parts of `member`, or nullopt when it is not a list of texts.
std::optional<std::vector<std::string>> text_list(const nlohmann::json& object, std::string_view member) {
  // Any item that is not a text refuses the whole list, so ["a", 1] is invalid rather than read as
  // ["a"].
  const auto found = object.find(member);
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& part : *found) {
    if (!part.is_string()) return std::nullopt;
    parts.push_back(part.get<std::string>());
  }
  return parts;
}

// Commands of the form {path: text} -> JSON answer.
CommandHandler on_path(nlohmann::json (*answer)(std::string_view path)) {
  return [answer](const CommandCall& call) -> CommandResult {
    const nlohmann::json* args = argument_object(call);
    const std::string* path = args ? text_member(*args, "path") : nullptr;
    if (!path) return invalid_args(call, "`path` must be a text");
    return CommandValue(answer(*path));
  };
}

CommandError unknown_path() { return {"unknown path"}; }

}  // namespace

// Only kBaseDownload and kBaseAppCache map to a folder. Any other number, or a folder left empty
// in `folders`, reads as unknown.
std::optional<std::string> base_directory(int code, const UserFolders& folders) {
  const std::string* folder = nullptr;
  if (code == kBaseDownload) folder = &folders.download;
  if (code == kBaseAppCache) folder = &folders.app_cache;
  if (folder == nullptr || folder->empty()) return std::nullopt;
  return *folder;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A slash goes between parts only when the text so far is non-empty and does not already end
    // in one: {"a/", "b"} gives "a/b" and {"", "b"} gives "b".
    if (i > 0 && !joined.empty() && !joined.ends_with('/')) joined.push_back('/');
    joined += parts[i];
  }
  std::string normal = normalize_path(joined);
  return normal.empty() ? "." : normal;
}

void add_path_commands(CommandTable& table, const UserFolders& folders) {
  table.add(bridge_commands::resolve_directory, [folders](const CommandCall& call) -> CommandResult {
    const nlohmann::json* args = argument_object(call);
    const auto directory = args ? args->find("directory") : nlohmann::json::const_iterator();
    if (!args || directory == args->end() || !directory->is_number_integer())
      return invalid_args(call, "`directory` must be a base-folder number");
    const auto code = directory->get<std::int64_t>();
    // Numbers outside 0 to 1000 are treated as unknown without calling base_directory.
    auto folder = code >= 0 && code <= 1000 ? base_directory(static_cast<int>(code), folders) : std::nullopt;
    if (!folder) return unknown_path();
    // With a `path`, the answer is that path joined under the folder. A null or missing `path`
    // answers with the folder alone.
    if (const auto member = args->find("path"); member != args->end() && !member->is_null()) {
      if (!member->is_string()) return invalid_args(call, "`path` must be a text");
      return CommandValue(nlohmann::json(join_paths({*folder, member->get<std::string>()})));
    }
    return CommandValue(nlohmann::json(*folder));
  });

  table.add(bridge_commands::join_paths, [](const CommandCall& call) -> CommandResult {
    const nlohmann::json* args = argument_object(call);
    auto parts = args ? text_list(*args, "paths") : std::nullopt;
    if (!parts) return invalid_args(call, "`paths` must be a list of texts");
    return CommandValue(nlohmann::json(join_paths(*parts)));
  });

  table.add("path", "resolve", [](const CommandCall& call) -> CommandResult {
    const nlohmann::json* args = argument_object(call);
    auto parts = args ? text_list(*args, "paths") : std::nullopt;
    if (!parts) return invalid_args(call, "`paths` must be a list of texts");
    // getcwd with a null buffer allocates the text itself, and the unique_ptr hands that memory
    // back to free.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd) return unknown_path();
    std::string resolved = cwd.get();
    // Parts are applied left to right, starting from the working folder, and an absolute part
    // starts over: a working folder of "/home/u" with ["x", "/etc", "y"] gives "/etc/y".
    for (const std::string& part : *parts)
      resolved = part.starts_with('/') ? part : resolved + "/" + part;
    return CommandValue(nlohmann::json(normalize_path(resolved)));
  });

  table.add("path", "normalize", on_path([](std::string_view path) {
              const std::string normal = normalize_path(path);
              return nlohmann::json(normal.empty() ? "." : normal);
            }));
  table.add("path", "basename", [](const CommandCall& call) -> CommandResult {
    const nlohmann::json* args = argument_object(call);
    const std::string* path = args ? text_member(*args, "path") : nullptr;
    if (!path) return invalid_args(call, "`path` must be a text");
    std::string name(base_name(*path));
    // The suffix is stripped only when the name is longer than it: "report.pdf" with ".pdf" gives
    // "report", while "pdf" with "pdf" stays "pdf".
    if (const std::string* ext = text_member(*args, "ext"); ext && name.size() > ext->size() && name.ends_with(*ext))
      name.resize(name.size() - ext->size());
    return CommandValue(nlohmann::json(name));
  });
  table.add("path", "dirname", on_path([](std::string_view path) { return nlohmann::json(dir_name(path)); }));
  table.add("path", "extname",
            on_path([](std::string_view path) { return nlohmann::json(std::string(extension(path))); }));
  // A path counts as absolute only when it starts with "/".
  table.add("path", "is_absolute", on_path([](std::string_view path) { return nlohmann::json(path.starts_with('/')); }));
}

}  // namespace korvel
