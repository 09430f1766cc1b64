#pragma once
#include <string>
#include <vector>

namespace orvela::cli {
// Runs the command-line tool with the arguments (without the program name);
// returns the process status.
int main(const std::vector<std::string>& argumentos);
}  // namespace orvela::cli
