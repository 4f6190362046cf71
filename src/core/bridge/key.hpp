#pragma once

#include <string>

namespace korvel {

// A fresh 20-character key from 16 random bytes; every native command must
// carry it.
std::string make_bridge_key();

}  // namespace korvel
