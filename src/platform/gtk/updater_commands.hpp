#pragma once

#include <functional>
#include <string>

#include "bridge/commands.hpp"
#include "updater/installer.hpp"
#include "updater/updater.hpp"

namespace korvel::gtk {

// Hands a script to the page of the window "main", to be evaluated there in
// the order given. Called on a worker thread.
using PageScripts = std::function<void(std::string script)>;

// "updater|check" and "updater|download_and_install", run by `updater`;
// the download's progress goes to the page through the call's channel.
void add_updater_commands(CommandTable& table, Updater& updater, InstallerLauncher& launcher, PageScripts to_page);

}  // namespace korvel::gtk
