#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_settings.hpp"
#include "bridge/commands.hpp"
#include "bridge/path_scope.hpp"
#include "bridge/permissions.hpp"
#include "bridge/request.hpp"

namespace korvel {

// Who sent a request: the labels of its window and web view.
struct BridgeCaller {
  std::string window_label;
  std::string webview_label;
};

// Where the bridge writes what only a developer reading the error stream
// should see.
using ErrorSink = std::function<void(std::string_view)>;
void write_to_error_stream(std::string_view message);

// The host side of the command bridge: checks each request's key and the
// permission set, then runs the command from its table. One instance serves
// the whole run; `answer` and `answer_message` may be called from several
// threads at once.
class Bridge {
 public:
  // `registered_groups`: the groups registered with the shell; the shell's
  // own "path" group is always there.
  Bridge(BridgeSettings settings, std::vector<std::string> registered_groups, CommandTable commands,
         ErrorSink errors = write_to_error_stream);

  // A request to the bridge's address.
  BridgeAnswer answer(const BridgeCaller& caller, const BridgeRequest& request);

  // A call posted to the message channel by a page at `page_url` (the page
  // falls back to it when its requests to the bridge's address fail). Gives
  // the script to evaluate in that page, or an empty text when the message
  // is not a call.
  std::string answer_message(const BridgeCaller& caller, std::string_view page_url, std::string_view message);

  // For the save dialog and tests: the scopes this bridge checks against.
  FileScopes& scopes() { return scopes_; }

 private:
  struct Argument {
    std::variant<nlohmann::json, Bytes> value;
    bool malformed = false;
  };
  CommandResult run(const BridgeCaller& caller, const std::string& command, bool local, const Argument& argument,
                    const HeaderList& headers);
  BridgeAnswer answer_request(const BridgeCaller& caller, const BridgeRequest& request);
  std::string answer_posted(const BridgeCaller& caller, std::string_view page_url, std::string_view message);
  bool key_matches(std::string_view received) const;
  bool is_local(std::string_view origin) const;

  std::string key_;
  PermissionSet permissions_;
  FileScopes scopes_;
  std::vector<std::string> groups_;
  std::vector<std::string> local_origins_;
  CommandTable commands_;
  ErrorSink errors_;
};

}  // namespace korvel
