// lidmorph: evaluates lidMorph deformer scenes outside the host application, through the
// host driver, loading the plug-in module by path as the application does.
#include "runner/CheckCommand.h"
#include "runner/DemoCommand.h"
#include "runner/DiffCommand.h"
#include "base/Errors.h"
#include "runner/InfoCommand.h"
#include "base/Interruption.h"
#include "runner/RunCommand.h"
#include "runner/ViewCommand.h"
#include "runner/ExitStatus.h"

#include "Driver.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace {

// Checked before CLI11 converts them: it would wrap -1 into a huge count, take nan, read
// "0x50" as hexadecimal and "010" as octal. Leading zeros go, so that what it converts is decimal.
const CLI::Validator kWholeCount(
    [](std::string& text) {
        // The sign is no digit, so "-1" and "+1" both fail here, as do the empty string, spaces
        // and "1.5".
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) return "\"" + lidhost::driver::printable(text) + "\" is not a whole number, 0 or more";
        // One character is kept whatever happens: "007" becomes "7", while in "000" no other digit
        // is found and the limit of size - 1 leaves "0".
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        // To CLI11 an empty string means the value passed; any other text is the error message.
        // The edited `text` is what the next check and the conversion receive.
        return std::string();
    },
    "N");

// The host's thread count, one option with one check for every subcommand that plays passes.
void addThreadsOption(CLI::App* command, unsigned int& threads) {
    // More threads than this would only be a typo; the pool would try to start them all.
    command
        ->add_option("--threads", threads,
                     "Threads of the host's pool the node may use (default 0: every hardware thread)")
        ->type_name("N")
        ->check(kWholeCount)
        ->check(CLI::Range(0u, 1024u));
}
// Decimal only: strtod would also take "0x10", "+5", " 5" and "infinity".
bool decimalNumber(const std::string& text) {
    // Walks the text once: optional minus, digits, optional point and digits, optional exponent.
    // `digits` counts both sides of the point together, so "5." and ".5" pass while "-" and "." do
    // not.
    std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) ++digits;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        // An exponent needs a digit of its own: in "1e+" the scan ends where it started, and the
        // text is refused.
        const std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        if (at == start) return false;
    }
    // Anything left over, such as the "x" of "1x", makes the whole text invalid.
    return at == text.size();
}
// Malformed text is given the value -1, so it is refused by the same test, and with the same
// message, as a negative number.
const CLI::Validator kFiniteNonNegative(
    [](std::string& text) {
        // A value too small for a double is 0, which is what it asks for anyway.
        const double value = decimalNumber(text) ? std::strtod(text.c_str(), nullptr) : -1.0;
        // A well-formed number can still overflow: "1e999" converts to infinity, which isfinite
        // refuses.
        const bool good = std::isfinite(value) && value >= 0.0;
        return good ? std::string() : "\"" + lidhost::driver::printable(text) + "\" is not a finite number, 0 or more";
    },
    "X");

// CLI11's own messages quote an argument whole ("The following argument was not expected:
// ..."): every long one becomes the excerpt any quote is.
std::string argumentsExcerpted(std::string message, int argc, char** argv) {
    // Starts at 1 because argv[0] is the program's name, not something the user typed as an
    // argument.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Short arguments stay as they are. This also passes over empty ones, which find() would
        // match at every position.
        if (argument.size() <= lidhost::driver::kPathLimit) continue;
        const std::string excerpt = lidhost::driver::printable(argument, lidhost::driver::kPathLimit);
        // The search resumes after the excerpt just put in, so replaced text is not searched again
        // and the loop ends.
        for (std::size_t at = message.find(argument); at != std::string::npos;
             at = message.find(argument, at + excerpt.size())) {
            message.replace(at, argument.size(), excerpt);
        }
    }
    return message;
}

// Every quote in a message is escaped where it is made; escaping the whole line as well keeps
// the terminal safe from any text that reached a message some other way.
int fail(runner::ExitStatus status, const std::string& message) {
    // kNoLimit because this call is here to escape; shortening is done by the callers, for the
    // parts they quote.
    std::cerr << "lidmorph: error: " << lidhost::driver::printable(message, lidhost::driver::kNoLimit) << '\n';
    return status;
}

} // namespace

// Declares every subcommand with the variables its options fill, parses, then runs the one that
// was given. Parsing and running have separate try blocks because a parse error is bad input,
// while an exception from a command may mean an interruption, bad input or a failure, each with
// its own exit status.
int main(int argc, char** argv) {
    CLI::App app{"lidmorph: runs lidMorph deformer scenes outside the host application.\n"
                 "Exit status: 0 done, 1 the command failed (module, disk, a failed pass), 2 bad input."};
    // Exactly one subcommand must be given; the dispatch at the end relies on it.
    app.require_subcommand(1);

    // The options write into these variables through references during parse, so they must outlive
    // it. An option that is not given leaves the variable's initial value in place.
    runner::RunOptions run;
    CLI::App* runCommand =
        app.add_subcommand("run", "Evaluate a scene: one OBJ per geometry and frame, and report.json");
    runCommand->add_option("scene", run.scene, "The scene file (lidmorph-scene/1)")->required();
    runCommand->add_option("--out", run.out, "The folder to write to (created when missing)")->required();
    runCommand->add_flag("--points", run.points, "Also list every deformed point in the report");
    runCommand->add_option("--plugin", run.plugin, "The plug-in module to load (default: the one built with lidmorph)");
    runCommand->add_option("--frames", run.frames, "Report only frames A to B (from 1); earlier frames still play")
        ->type_name("A:B");
    // Kept outside RunOptions: it switches a setting of the host driver before the command starts.
    // Only `run` offers the flag, so it stays false for the others.
    bool gpu = false;
    runCommand->add_flag("--gpu", gpu,
                         "Run the node through its GPU override on the host's OpenCL device, where it accepts the "
                         "node (the CPU pass otherwise, said once on stderr)");
    runCommand->add_flag("--preview", run.preview, "Also draw preview.png: front and side views of chosen frames");
    runCommand
        ->add_option("--preview-frames", run.previewFrames, "Frames on the picture, the first and the last among them")
        ->check(kWholeCount)
        ->check(CLI::Range(2, preview::ScenePreview::kMostPanels))
        ->needs("--preview")
        ->capture_default_str();

    // Shared by run, demo and view, which cannot clash as one subcommand runs at a time. For
    // check, info and diff it stays 0.
    unsigned int threads = 0;
    addThreadsOption(runCommand, threads);

    runner::CheckOptions check;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "Read a scene as run does and warn of values the pass never reads, or reads otherwise than they look; "
                 "exit status 0 clean, 1 warnings, 2 bad input");
    checkCommand->add_option("scene", check.scene, "The scene file (lidmorph-scene/1)")->required();
    checkCommand->add_option("--plugin", check.plugin, "The plug-in module to load");
    checkCommand->add_flag("--json", check.json, "Print JSON (bad input too, as the report's \"error\")");
    checkCommand
        ->add_option("--ignore", check.ignore, "Silence the warnings of these codes (docs/scene-format.md, Checks)")
        ->delimiter(',')
        ->type_name("CODE[,CODE]");

    std::string demoOut = "lidmorph-demo", demoPlugin;
    CLI::App* demoCommand = app.add_subcommand("demo", "Build, run and picture the built-in eye rig");
    demoCommand->add_option("--out", demoOut, "The folder to write to")->capture_default_str();
    demoCommand->add_option("--plugin", demoPlugin, "The plug-in module to load");
    addThreadsOption(demoCommand, threads);

    std::string infoPlugin;
    bool infoJson = false;
    CLI::App* infoCommand = app.add_subcommand("info", "Describe the module's node type and attributes");
    infoCommand->add_option("--plugin", infoPlugin, "The plug-in module to load");
    infoCommand->add_flag("--json", infoJson, "Print JSON");

    runner::ViewOptions view;
    CLI::App* viewCommand = app.add_subcommand(
        "view", "Serve a page on 127.0.0.1 that shows the scene deformed by the plug-in as its values change");
    viewCommand->add_option("scene", view.scene, "The scene file (lidmorph-scene/1)")->required();
    // Leaving the option out is the way to ask for a free port; an explicit 0 fails the range
    // check.
    viewCommand->add_option("--port", view.port, "The port to listen on (default: a free one)")
        ->type_name("N")
        ->check(kWholeCount)
        ->check(CLI::Range(1, 65535));
    viewCommand->add_option("--plugin", view.plugin, "The plug-in module to load");
    addThreadsOption(viewCommand, threads);

    runner::DiffOptions diff;
    CLI::App* diffCommand = app.add_subcommand(
        "diff", "Compare two runs (output folders or reports); exit status 0 the same, 1 different, 2 bad input");
    diffCommand->add_option("a", diff.a, "A run's output folder, or its report.json")->required();
    diffCommand->add_option("b", diff.b, "The run to compare it with")->required();
    // Both tolerances are checked as text before conversion, so "nan" or "-1" is refused instead
    // of reaching the comparison.
    diffCommand
        ->add_option("--tolerance", diff.tolerance.absolute,
                     "Values this close (absolute) count as equal; 0: bit for bit")
        ->check(kFiniteNonNegative)
        ->capture_default_str();
    diffCommand
        ->add_option("--ulps", diff.tolerance.ulps,
                     "Values this many units in the last place apart count as equal (points: single precision)")
        ->check(kWholeCount)
        ->capture_default_str();
    diffCommand->add_flag("--json", diff.json, "Print JSON");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as a ParseError, with exit code 0; app.exit prints the help
        // text and returns that code.
        if (e.get_exit_code() == 0) return app.exit(e); // --help
        // CLI11's own exit codes are not passed on: each real parse error ends with the bad input
        // status.
        return fail(runner::kExitBadInput, argumentsExcerpted(e.what(), argc, argv) + " (see lidmorph --help)");
    }

    try {
        // Driver settings are made before the dispatch, so that they hold from the command's first
        // use of the driver.
        lidhost::driver::setThreadCount(threads);
        if (gpu) {
            // The handler is in place before device evaluation is switched on, so a notice raised
            // from then on has somewhere to go.
            lidhost::driver::setDeviceNoticeHandler(
                [](const std::string& text) { std::cerr << "lidmorph: note: " << text << '\n'; });
            lidhost::driver::setDeviceEvaluation(true);
        }
        if (runCommand->parsed()) return runner::runCommand(run);
        if (checkCommand->parsed()) return runner::checkCommand(check);
        if (demoCommand->parsed()) return runner::demoCommand(demoOut, demoPlugin);
        if (diffCommand->parsed()) return runner::diffCommand(diff);
        if (viewCommand->parsed()) return runner::viewCommand(view);
        // No test is needed: one subcommand is required and the other five were ruled out above,
        // so this is `info`.
        return runner::infoCommand(infoPlugin, infoJson);
    } catch (const base::Interrupted& e) {
        // Not an error: the user asked the command to stop, and it did, leaving nothing behind.
        std::cerr << "lidmorph: " << e.what()
                  << (checkCommand->parsed() || viewCommand->parsed() ? "; stopped"
                                                                      : "; stopped, the output folder is as it was")
                  << '\n';
        // The status comes from the exception, so an interrupted command can be told from a failed
        // one.
        return e.exitStatus();
    } catch (const base::InputError& e) {
        // Only the source is cut to the path limit; the reason after it is kept at full length.
        return fail(runner::kExitBadInput,
                    lidhost::driver::printable(e.source(), lidhost::driver::kPathLimit) + ": " + e.what());
    } catch (const std::exception& e) {
        // Handlers are tried in order, so the general one comes last. A full disk lands here with
        // status 1, as OutputFolder throws a runtime_error for it, while a folder it may not write
        // in is an InputError and gives 2.
        return fail(runner::kExitFailure, e.what());
    }
}
