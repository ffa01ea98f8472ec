/*
 * Holds the error state for the whole process: one installed handler, plus three lists (end
 * actions, quiet rules, report sections) in function-local statics, built on first use, so a layer
 * registering from a namespace-scope initialiser finds them ready. RaiseError passes each error to
 * the handler, turns any answer the error does not allow into Quit, and ends the program on Quit.
 */
#include "kit/core/error.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kit {

namespace {

ErrorHandler g_handler;
std::vector<std::function<void()>>& EndActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}
std::vector<std::function<bool(const TError&)>>& QuietRules() {
    static std::vector<std::function<bool(const TError&)>> rules;
    return rules;
}
std::vector<TReportSection>& Sections() {
    static std::vector<TReportSection> sections;
    return sections;
}

}  // namespace

ErrorHandler SetErrorHandler(ErrorHandler handler) { return std::exchange(g_handler, std::move(handler)); }

std::string DescriptionLine(const TError& e) {
    std::string s = "(DOS Error " + std::to_string(e.nOsCode) + ") " + e.cSubSystem + "/" +
                    std::to_string(e.nSubCode) + "  " + e.cDescription;
    if (!e.cFileName.empty()) s += ": " + e.cFileName;
    return s;
}

bool AddQuietRule(std::function<bool(const TError&)> bRule) {
    QuietRules().push_back(std::move(bRule));
    return true;
}

// Any matching rule makes the error quiet; with no rules, none is quiet.
bool IsQuietError(const TError& e) {
    for (const auto& rule : QuietRules())
        if (rule(e)) return true;
    return false;
}

bool AddReportSection(std::string cTitle, std::function<std::string()> bText) {
    Sections().push_back({std::move(cTitle), std::move(bText)});
    return true;
}

std::vector<TReportSection> ReportSections() { return Sections(); }

ErrorAnswer RaiseError(const TError& e) {
    ErrorAnswer a = ErrorAnswer::Quit;
    if (g_handler) {
        a = g_handler(e);
    } else {
        std::fprintf(stderr, "%s\n", DescriptionLine(e).c_str());
    }
    // With no handler the answer stays Quit, so the line on stderr is followed by exit code 1.
    if (a == ErrorAnswer::Retry && !e.lCanRetry) a = ErrorAnswer::Quit;
    if (a == ErrorAnswer::Default && !e.lCanDefault) a = ErrorAnswer::Quit;
    if (a == ErrorAnswer::Quit) EndProgram(1);
    return a;
}

void AtProgramEnd(std::function<void()> action) { EndActions().push_back(std::move(action)); }

void RunProgramEndActions() {
    auto& actions = EndActions();
    // Each action is taken off the list before it runs, so an action that registers another or
    // calls EndProgram never runs twice; the last registered runs first.
    while (!actions.empty()) {
        auto action = std::move(actions.back());
        actions.pop_back();
        action();
    }
}

// Ends at once, from wherever the error came (a callback inside the toolkit's
// event handling included): static destructors of the toolkit must not run
// while its windows still exist.
void EndProgram(int exitCode) {
    RunProgramEndActions();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace kit
