#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What kovra answers on its command line without starting: the help, the version, a refusal.
struct CommandLineAnswer
{
    int exitCode = 0;
    std::string out; // for standard output
    std::string err; // for standard error
};

// Reads the arguments after the program's name. Qt's own options (with their values) are left to
// the QApplication; anything else is refused. No answer means: start as usual. Plain C++, so it
// runs before the QApplication is made and needs no display.
std::optional<CommandLineAnswer> answerArguments(const std::vector<std::string_view> &arguments);

// answerArguments over main's argv, printed. Returns the exit code when kovra should end here.
std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace app
