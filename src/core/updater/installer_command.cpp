/*
 * Builds the command lines that start a Windows installer after an update. A setup program gets
 * short slash switches; an installer package runs through msiexec with its mode switch and launch
 * properties. The escape functions quote each host argument for the parser that will read it back,
 * and command_line joins the already escaped pieces.
 */
#include "updater/installer_command.hpp"

namespace korvel {

// The comparison is exact and case-sensitive, so "Quiet" or an empty setting also gives passive.
InstallMode install_mode_from_setting(std::string_view setting) {
  if (setting == "quiet") return InstallMode::quiet;
  if (setting == "basicUi") return InstallMode::basic_ui;
  return InstallMode::passive;
}

std::string InstallCommand::command_line() const {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

std::string escape_setup_argument(std::string_view argument) {
  // Quoting is needed for an empty argument or one that holds a space, tab or slash. For example,
  // `C:\dir\` is returned as is, while `a b\` becomes `"a b\\"`.
  const bool enclose = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
  std::string out;
  if (enclose) out += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // For example, `say "hi"` becomes `"say \"hi\""`.
    if (c == '"') {
      // Backslashes before a quote are read as escapes, so each one is
      // doubled, and the quote itself gets one more.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes would escape the closing quote.
  out.append(enclose ? backslashes * 2 : backslashes, '\\');
  if (enclose) out += '"';
  return out;
}

namespace {

std::string quadruple_quotes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"')
      out += "\"\"\"\"";
    else
      out += c;
  }
  return out;
}

}  // namespace

// An argument with no space or quote passes unchanged. Otherwise it is wrapped in doubled quotes
// and its own quotes are quadrupled: `a b` gives `""a b""`. A leading `-name=` stays outside the
// quotes, so `-name=a b` gives `-name=""a b""`.
std::string escape_installer_property(std::string_view argument) {
  if (argument.empty()) return "\"\"\"\"";
  if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
  const std::size_t equals = argument.find('=');
  if (argument.front() == '-' && equals != std::string_view::npos) {
    return std::string(argument.substr(0, equals + 1)) + "\"\"" + quadruple_quotes(argument.substr(equals + 1)) +
           "\"\"";
  }
  return "\"\"" + quadruple_quotes(argument) + "\"\"";
}

InstallCommand setup_program_command(std::string_view path, const InstallerCommandSettings& settings) {
  InstallCommand command{std::string(path), {}};
  auto& args = command.arguments;
  // basic_ui adds neither mode switch. /R (never in basic_ui) and the escaped host arguments after
  // /ARGS appear only when relaunch is set. Configured installer arguments always come last and
  // are not escaped.
  if (settings.mode == InstallMode::passive) args.push_back("/P");
  if (settings.mode == InstallMode::quiet) args.push_back("/S");
  args.push_back("/UPDATE");
  if (settings.relaunch) {
    if (settings.mode != InstallMode::basic_ui) args.push_back("/R");
    args.push_back("/ARGS");
    for (const std::string& arg : settings.host_args) args.push_back(escape_setup_argument(arg));
  }
  args.insert(args.end(), settings.installer_args.begin(), settings.installer_args.end());
  return command;
}

InstallCommand installer_package_command(std::string_view path, const std::optional<std::string>& system_root,
                                         const InstallerCommandSettings& settings) {
  InstallCommand command{system_root ? *system_root + "\\System32\\msiexec.exe" : "msiexec.exe", {}};
  auto& args = command.arguments;
  args.push_back("/i");
  // Quoted so that a temporary folder with a space in its path still reaches
  // msiexec as one argument; Windows paths cannot hold a double quote.
  args.push_back("\"" + std::string(path) + "\"");
  switch (settings.mode) {
    case InstallMode::passive:
      args.push_back("/passive");
      break;
    case InstallMode::quiet:
      args.push_back("/quiet");
      break;
    case InstallMode::basic_ui:
      args.push_back("/qb");
      break;
  }
  // The configured extra arguments come after /promptrestart and before the relaunch properties.
  // For example, host arguments `--x` and `a b` give `LAUNCHAPPARGS="--x ""a b"""`.
  args.push_back("/promptrestart");
  args.insert(args.end(), settings.installer_args.begin(), settings.installer_args.end());
  if (settings.relaunch) {
    args.push_back("AUTOLAUNCHAPP=True");
    std::string launch_args;
    for (const std::string& arg : settings.host_args) {
      if (!launch_args.empty()) launch_args += ' ';
      launch_args += escape_installer_property(arg);
    }
    args.push_back("LAUNCHAPPARGS=\"" + launch_args + "\"");
  }
  return command;
}

}  // namespace korvel
