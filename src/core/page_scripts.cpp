/*
 * Builds the scripts injected into pages: a presence flag, the page side of the command bridge
 * with its key, OS name and bridge origin filled in, and a link handler that sends new-window
 * clicks to the opener command through that bridge. Values are inserted as JSON string literals.
 */
#include "page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "origins.hpp"

namespace korvel {
namespace {

// JSON serialisation gives a double-quoted, escaped string that is also a valid JavaScript string
// literal.
std::string js_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

void replace_all(std::string& text, std::string_view what, const std::string& with) {
  // Searching resumes after the inserted text, so a value that itself contains a placeholder is
  // not replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// The page side of the command bridge. It keeps the key in a closure so that
// page scripts can use `invoke` without being able to read the key.
constexpr std::string_view kBridgeTemplate = R"JS((function () {
  'use strict';
  const key = @KEY@;
  const os = @OS@;
  const channelFetch = @CHANNEL_FETCH@;
  const bridge = @BRIDGE@;
  function invoke(command, args) {
    return fetch(bridge + '/' + encodeURIComponent(command), {
      method: 'POST',
      body: JSON.stringify(args === undefined ? {} : args),
      headers: { 'Content-Type': 'application/json', 'Korvel-Invoke-Key': key },
    }).then(function (response) {
      return response.text().then(function (text) {
        const value = text ? JSON.parse(text) : null;
        if (!response.ok) throw value;
        return value;
      });
    });
  }
  Object.defineProperty(window, '__KORVEL_IPC__', {
    value: Object.freeze({ os: os, channelFetch: channelFetch, invoke: invoke }),
    writable: false,
    configurable: false,
  });
})();
)JS";

// Handles only primary clicks without Meta or Alt, on links that open a new target or are Ctrl- or
// Shift-clicked. composedPath also finds links inside shadow trees. Only http, https, mailto and
// tel addresses are taken over, and invoke errors are ignored.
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
    const ipc = window.__KORVEL_IPC__;
    if (ipc) ipc.invoke('plugin:opener|open_url', { url: url.toString() }).catch(function () {});
  });
})();
)JS";

}  // namespace

std::string presence_flag_script() {
  // The flag is read-only and non-configurable, so page code cannot remove or change it.
  return "Object.defineProperty(window, " + js_string(kPresenceFlagName) +
         ", { value: true, writable: false, configurable: false });\n";
}

std::string bridge_script(std::string_view bridge_key, std::string_view os_name,
                          std::string_view channel_fetch_command) {
  std::string script(kBridgeTemplate);
  replace_all(script, "@KEY@", js_string(bridge_key));
  replace_all(script, "@OS@", js_string(os_name));
  replace_all(script, "@CHANNEL_FETCH@", js_string(channel_fetch_command));
  // The bridge address is fixed; only the key, the OS name and the channel command vary per call.
  replace_all(script, "@BRIDGE@", js_string(kBridgeOrigin));
  return script;
}

std::string opener_link_script() { return std::string(kOpenerLinkScript); }

}  // namespace korvel
