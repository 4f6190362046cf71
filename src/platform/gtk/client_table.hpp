#pragma once

#include "site/embedded_table.hpp"

// The client build embedded into the program (generated at build time).
const korvel::EmbeddedTable& korvel_client_table();
