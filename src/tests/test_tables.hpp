#pragma once

#include "site/embedded_table.hpp"

// Tables generated at build time: a small fixture folder and the real client.
const korvel::EmbeddedTable& korvel_fixture_table();
const korvel::EmbeddedTable& korvel_client_table();
