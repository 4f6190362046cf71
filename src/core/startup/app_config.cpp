/*
 * Fixes the desktop program's settings: the main window, a content-security-policy built from
 * origins in the build settings, and updater settings keyed by command group. From these it builds
 * the run's context and the parts of it given to the scheme handler and the command bridge.
 */
#include <span>

#include "common/origins.hpp"
#include "common/url_origin.hpp"
#include "startup/app_context.hpp"
#include "startup/build_settings.hpp"

namespace korvel {

std::span<const std::uint8_t> window_icon_png();

namespace {

WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
#ifdef KORVEL_DEV_SERVER
  // Dev-server builds open the external address; other builds open a path relative to the host's
  // origin.
  w.url = std::string(kDevServerUrl);
#else
  w.url = "index.html";
#endif
  w.title = "Korvel";
  w.width = 1280;
  w.height = 800;
  w.min_width = 1024;
  w.min_height = 640;
  w.centered = true;
  w.maximized = true;
  w.create = true;
  w.resizable = true;
  w.decorations = true;
  w.visible = true;
  w.focus = true;
  w.drag_drop = true;
  w.autofill = true;
  return w;
}

// Empty entries are dropped, so a build setting whose origin comes out empty leaves no blank
// source in the policy text.
std::vector<std::string> sources(std::initializer_list<std::string> list) {
  std::vector<std::string> out;
  for (const auto& s : list)
    if (!s.empty()) out.push_back(s);
  return out;
}

// No script-src is configured here, so page_policy creates one for each page with 'self', the
// nonces and the page's hashes.
CspDirectives content_security_policy() {
  const std::string api = url_origin(build_settings::api_base_url);
  const std::string audio = url_origin(build_settings::help_audio_base_url);
  // Fonts are served from the client's own files, so no font service appears.
  return {
      {"default-src", sources({"'self'"})},
      {"connect-src", sources({"'self'", "ipc:", std::string(kBridgeOrigin), api})},
      {"font-src", sources({"'self'", "data:"})},
      {"img-src", sources({"'self'", "data:", "blob:", api})},
      {"media-src", sources({"'self'", audio})},
      {"style-src", sources({"'self'", "'unsafe-inline'"})},
      // Neither a <base> element nor a form may send the page's links or data
      // elsewhere, and no other page may frame the client. The start page's
      // own <base href="/"> is the client's origin.
      {"base-uri", sources({"'self'"})},
      {"form-action", sources({"'self'"})},
      {"frame-ancestors", sources({"'none'"})},
  };
}

}  // namespace

AppConfig make_app_config() {
  AppConfig config;
  config.product_name = "Korvel";
  config.identifier = "com.korvel.desktop";
  config.version = "1.2.7";
  config.windows = {main_window()};
  config.csp = content_security_policy();
  // With style-src exempt, no hashes are added to it, which keeps 'unsafe-inline' in force; under
  // CSP, a hash in the same directive makes browsers ignore 'unsafe-inline'.
  config.csp_exempt_directives = {"style-src"};
  // Read by command_groups as the updater group's settings: update endpoints, public key and
  // Windows install mode.
  config.group_settings = {
      {"updater",
       {{"endpoints", nlohmann::json::array({build_settings::update_endpoint})},
        {"pubkey", build_settings::update_public_key},
        {"windows", {{"installMode", build_settings::update_install_mode}}}}},
  };
  return config;
}

AppContext build_app_context(const EmbeddedTable& assets) {
  AppConfig config = make_app_config();
  // User folders come from the environment and the identifier, and only the permission set keeps
  // them.
  UserFolders folders = resolve_user_folders(folder_sources_from_environment(), config.identifier);
  // The context stores a pointer to `assets`, so the table must outlive the context.
  return AppContext{
      .config = std::move(config),
      .package = {.name = "Korvel",
                  .version = "1.2.7",
                  .description =
                      "Korvel — application de bureau (client léger du SaaS de gestion de cliniques)",
                  .package_name = "korvel"},
      .default_icon_png = window_icon_png(),
      .assets = &assets,
      .permissions = make_permission_set(std::move(folders)),
  };
}

SiteSettings site_settings(const AppContext& context) {
  return {.assets = context.assets,
          .csp = context.config.csp,
          .csp_exempt_directives = context.config.csp_exempt_directives};
}

BridgeSettings bridge_settings(const AppContext& context, std::string key) {
  std::vector<std::string> addresses;
  // Every window's address is passed to local_origins, including the dev-server address in such
  // builds.
  for (const WindowConfig& window : context.config.windows) addresses.push_back(window.url);
  return {.key = std::move(key), .permissions = context.permissions, .local_origins = local_origins(addresses)};
}

}  // namespace korvel
