#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "program.hpp"

int main(int argc, char** argv) {
  // The arguments are not ours to interpret (GTK's own options included): a
  // restart and an update pass them on unchanged.
  const std::vector<std::string> arguments(argv, argv + argc);
  gtk_init(nullptr, nullptr);
  return korvel::gtk::run_program(arguments);
}
