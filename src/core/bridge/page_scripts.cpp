#include "bridge/page_scripts.hpp"

#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "bridge/protocol.hpp"
#include "common/origins.hpp"

namespace korvel {

// The bytes of bridge_script.js, compiled into the program.
std::span<const std::uint8_t> bridge_script_source();

namespace {

std::string js_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

void replace_all(std::string& text, std::string_view what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

constexpr std::string_view kOpenerLinkScript = R"JS((function () {
  'use strict';
  const protocols = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find(function (el) {
      return el instanceof Node && el.nodeName.toUpperCase() === 'A';
    });
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(link.href);
    } catch (e) {
      return;
    }
    if (!protocols.includes(url.protocol)) return;
    event.preventDefault();
    const ipc = window[HOST_GLOBAL];
    if (ipc) ipc.invoke(HOST_OPEN_URL, { url: url.toString() }).catch(function () {});
  });
})();
)JS";

}  // namespace

std::string presence_flag_script() {
  return "Object.defineProperty(window, " + js_string(kPresenceFlagName) +
         ", { value: true, writable: false, configurable: false });\n";
}

// The page side of the command bridge (bridge_script.js). It keeps the key in a
// closure so that page scripts can use `invoke` without being able to read the
// key, and sends it only through what it took for itself when it was injected,
// before any page script ran (fetch, JSON.stringify, the message handler), in
// objects without a prototype: what a page script wraps or adds later never
// sees it. Each HOST_ name in the file stands for a value the host writes in as
// a literal; a test of the file defines them instead.
std::string bridge_script(std::string_view bridge_key, std::string_view os_name,
                          std::string_view channel_fetch_command) {
  const auto source = bridge_script_source();
  std::string script(reinterpret_cast<const char*>(source.data()), source.size());
  replace_all(script, "HOST_OS", js_string(os_name));
  replace_all(script, "HOST_CHANNEL_FETCH", js_string(channel_fetch_command));
  replace_all(script, "HOST_BRIDGE", js_string(kBridgeOrigin));
  replace_all(script, "HOST_HEADER_NAMES",
              nlohmann::json{{"key", kInvokeKeyHeader},
                             {"callback", kCallbackHeader},
                             {"error", kErrorCallbackHeader},
                             {"status", kResponseStatusHeader}}
                  .dump());
  replace_all(script, "HOST_MESSAGE_HANDLER", js_string(kBridgeMessageHandler));
  replace_all(script, "HOST_CHANNEL_PREFIX", js_string(kChannelPrefix));
  replace_all(script, "HOST_GLOBAL", js_string(kBridgeGlobal));
  // Last: no other name may be looked for in the key.
  replace_all(script, "HOST_KEY", js_string(bridge_key));
  return script;
}

std::string opener_link_script() {
  std::string script(kOpenerLinkScript);
  replace_all(script, "HOST_GLOBAL", js_string(kBridgeGlobal));
  replace_all(script, "HOST_OPEN_URL", js_string(bridge_commands::open_url.name));
  return script;
}

}  // namespace korvel
