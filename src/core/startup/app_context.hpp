#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/bridge_settings.hpp"
#include "bridge/permissions.hpp"
#include "site/csp.hpp"
#include "site/embedded_table.hpp"
#include "site/site_settings.hpp"

namespace korvel {

struct WindowConfig {
  std::string label;
  std::string url;  // address the web view opens (relative to the host's origin unless absolute)
  std::string title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool centered;
  bool maximized;
  bool create;
  bool resizable;
  bool decorations;
  bool visible;
  bool focus;
  bool drag_drop;
  bool autofill;
};

struct AppConfig {
  std::string product_name;
  std::string identifier;
  std::string version;
  std::vector<WindowConfig> windows;
  CspDirectives csp;
  std::vector<std::string> csp_exempt_directives;  // the host adds nothing to these
  nlohmann::json group_settings;                     // per command group, by group name
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string description;
  std::string package_name;
};

struct RgbaImage {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;  // width * height * 4, rows top-down
};

// Everything start-up hands the shell; owned by the shell for the whole run.
struct AppContext {
  AppConfig config;
  PackageInfo package;
  // Encoded (PNG) image of the default window icon; the shell decodes it.
  std::span<const std::uint8_t> default_icon_png;
  const EmbeddedTable* assets;
  // What the client may run through the command bridge, for the whole run.
  PermissionSet permissions;
};

AppConfig make_app_config();
AppContext build_app_context(const EmbeddedTable& assets);

// The scheme handler's share of the context.
SiteSettings site_settings(const AppContext& context);

// The bridge's share of the context, with the key start-up made for this run
// (it is made before the context and put into the bridge script with it).
BridgeSettings bridge_settings(const AppContext& context, std::string key);

}  // namespace korvel
