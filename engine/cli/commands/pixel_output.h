#pragma once
// The output of commands that render pixels: "WIDTHxHEIGHT MD5" of the RGBA8
// bytes on standard output, the raw bytes with --rgba, a PNG with -o.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "command.h"

namespace cli {

// Rewrites "-o" as "--o" so that parse_args reads it as the option "o".
std::vector<std::string> spell_output_option(Args args);

// Writes the files that `parsed` asks for ("rgba", "o"), then prints the line.
int emit_pixels(const ParsedArgs& parsed, uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

}  // namespace cli
