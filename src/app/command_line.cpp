/*
 * Decides from the arguments alone whether kovra ends at once with a text or goes on to start.
 * answerArguments() scans from left to right and the first argument that calls for an answer
 * settles it, while options found in the Qt tables are passed over. answerCommandLine() feeds it
 * argv and prints the result.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

constexpr std::string_view kHelp =
    "Användning: kovra [FLAGGA]\n"
    "Några personliga verktyg bakom ett lösenord: glosor, kortspel, anteckningar,\n"
    "textredigerare, listor och räknare.\n"
    "\n"
    "  -h, --help     visa den här hjälpen och avsluta\n"
    "  -v, --version  visa versionen och avsluta\n"
    "\n"
    "Utan flagga öppnar kovra startfönstret; kör redan ett kovra med samma\n"
    "datamapp tas dess fönster fram i stället. Qt:s egna flaggor (-platform,\n"
    "-style, -session, ...) går vidare till Qt.\n"
    "\n"
    "Data: $XDG_DATA_HOME/kovra/, oftast ~/.local/share/kovra/. Mer i \"man kovra\".\n";

constexpr std::string_view kHint = "Skriv 'kovra --help' för hjälp.\n";

// The options QApplication takes out of argv itself (QCoreApplication, QGuiApplication, the xcb
// platform and QApplication in Qt 6.4), each also with two leading dashes.
constexpr std::string_view kQtWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-geometry", "-qwindowtitle", "-title", "-qwindowicon", "-icon", "-session", "-style",
    "-stylesheet", "-qmljsdebugger", "-display", "-name", "-visual",
};
// Matched as prefixes with the "=" included, so "-style=fusion" passes but "-stylex" does not.
constexpr std::string_view kQtWithJoinedValue[] = {"-session=", "-style=", "-stylesheet=", "-qmljsdebugger="};
constexpr std::string_view kQtFlags[] = {
    "-reverse", "-testability", "-widgetcount", "-sync", "-nograb", "-dograb", "-qdevel", "-qdebug",
};

template <typename List>
bool listed(const List &list, std::string_view option)
{
    return std::find(std::begin(list), std::end(list), option) != std::end(list);
}

// Refusals exit with 2 and leave standard output empty, so a script reading it gets no error text.
CommandLineAnswer refuse(std::string line)
{
    return {2, {}, "kovra: " + line + "\n" + std::string(kHint)};
}

} // namespace

// A value is skipped unread: "-style -h" starts the program with "-h" as the style, while "-style
// fusion -h" prints the help.
std::optional<CommandLineAnswer> answerArguments(const std::vector<std::string_view> &arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Compared before a dash is stripped below, so "--h" is not help and ends as an unknown
        // option.
        if (argument == "-h" || argument == "--help")
            return CommandLineAnswer{0, std::string(kHelp), {}};
        if (argument == "-v" || argument == "--version")
            return CommandLineAnswer{0, "kovra " KOVRA_VERSION "\n", {}};
        if (argument == "--") {
            // The end of the options: kovra takes no arguments after it either.
            if (i + 1 < arguments.size())
                return refuse("okänt argument: " + std::string(arguments[i + 1]));
            break;
        }
        // Catches plain words, a lone "-" and the empty string; the size test comes first, so
        // argument[0] is never read from an empty view.
        if (argument.size() < 2 || argument[0] != '-')
            return refuse("okänt argument: " + std::string(argument));
        // Qt reads "--style" as "-style".
        std::string_view option = argument;
        // Only one dash goes: "---style" becomes "--style", which no table holds. The messages
        // quote argument, so users see their own spelling.
        if (option.substr(0, 2) == "--")
            option.remove_prefix(1);
        if (listed(kQtFlags, option))
            continue;
        const auto joined = std::find_if(std::begin(kQtWithJoinedValue), std::end(kQtWithJoinedValue),
                                         [&](std::string_view prefix) { return option.substr(0, prefix.size()) == prefix; });
        if (joined != std::end(kQtWithJoinedValue))
            continue;
        if (listed(kQtWithValue, option)) {
            // Steps onto the value, and the loop's own ++i then steps past it. As the last
            // argument, "-style" has no value and is refused.
            if (++i == arguments.size())
                return refuse("flaggan kräver ett värde: " + std::string(argument));
            continue;
        }
        return refuse("okänd flagga: " + std::string(argument));
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char **argv)
{
    // The min keeps the range empty when argc is 0. The views point into argv, so nothing is
    // copied.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const auto answer = answerArguments(arguments);
    if (!answer)
        return std::nullopt;
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitCode;
}

} // namespace app
