#include "controls/desktop_entry.h"

#include <cstdlib>
#include <filesystem>

namespace kit::controls {

namespace {

namespace fs = std::filesystem;

// The data directories, most important first: $XDG_DATA_HOME (default
// ~/.local/share), then $XDG_DATA_DIRS (default /usr/local/share:/usr/share);
// relative paths are not valid there and are left out.
std::vector<fs::path> DataDirs() {
    std::vector<fs::path> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home) dirs.emplace_back(home);
    else if (user && *user) dirs.push_back(fs::path(user) / ".local/share");
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string_view list = system && *system ? system : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        dirs.emplace_back(list.substr(0, colon));
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    std::erase_if(dirs, [](const fs::path& d) { return d.is_relative(); });
    return dirs;
}

// The file of id under dir: "a-b-c.desktop" is dir/a-b-c.desktop, or
// dir/a/b-c.desktop, dir/a-b/c.desktop, dir/a/b/c.desktop.
std::string FindUnder(const fs::path& dir, std::string_view id) {
    std::error_code ec;
    if (fs::is_regular_file(dir / id, ec)) return (dir / id).string();
    for (std::size_t dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        const std::string_view sub = id.substr(0, dash);
        if (sub.empty() || sub == "." || sub == "..") continue;
        if (!fs::is_directory(dir / sub, ec)) continue;
        if (std::string file = FindUnder(dir / sub, id.substr(dash + 1)); !file.empty()) return file;
    }
    return {};
}

// The character that the escape \c of a string value stands for; 0: none.
char Unescaped(char c) {
    switch (c) {
        case 's': return ' ';
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case '\\': return '\\';
        default: return 0;
    }
}

// Undoes the escapes of a string value. Other backslashes stay for the Exec
// line's own quoting.
std::string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char escaped = value[i] == '\\' && i + 1 < value.size() ? Unescaped(value[i + 1]) : 0;
        out += escaped ? escaped : value[i];
        if (escaped) ++i;
    }
    return out;
}

// s without blanks at either end.
std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A word of an Exec line, and whether any of it was quoted.
struct ExecWord {
    std::string text;
    bool quoted = false;
};

// The words of an Exec line: blanks separate them; inside double quotes
// blanks belong to the word, and \" \` \$ \\ stand for the character.
// nullopt when a quote is left open.
std::optional<std::vector<ExecWord>> SplitExec(std::string_view line) {
    constexpr std::string_view escapable = "\"`$\\";
    std::vector<ExecWord> words;
    std::optional<ExecWord> word;  // the word being read
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
            if (word) words.push_back(std::move(*word));
            word.reset();
            continue;
        }
        if (!word) word.emplace();
        const bool escape = quoted && c == '\\' && i + 1 < line.size() &&
                            escapable.find(line[i + 1]) != std::string_view::npos;
        if (c == '"') {
            quoted = !quoted;
            word->quoted = true;
        } else if (escape) word->text += line[++i];
        else word->text += c;
    }
    if (quoted) return std::nullopt;
    if (word) words.push_back(std::move(*word));
    return words;
}

// Whether a word holds a field code (% and a letter; %% is a plain %).
bool HasFieldCode(std::string_view word) {
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        if (word[i] != '%') continue;
        if (word[i + 1] != '%') return true;
        ++i;
    }
    return false;
}

}  // namespace

std::string FindDesktopEntry(const std::string& cId) {
    const std::string_view suffix = ".desktop";
    if (cId.size() <= suffix.size() || !cId.ends_with(suffix) || cId.find('/') != std::string::npos)
        return {};
    for (const fs::path& dir : DataDirs())
        if (std::string file = FindUnder(dir / "applications", cId); !file.empty()) return file;
    return {};
}

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view cText) {
    std::optional<std::string> exec;
    std::optional<bool> terminal;
    bool inGroup = false;
    while (!cText.empty()) {
        const std::size_t end = std::min(cText.find('\n'), cText.size());
        const std::string_view line = Trim(cText.substr(0, end));
        cText.remove_prefix(std::min(end + 1, cText.size()));
        if (line.starts_with('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inGroup || line.starts_with('#') || eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        // The first of a repeated key counts.
        if (key == "Exec" && !exec) exec = Unescape(value);
        if (key == "Terminal" && !terminal) terminal = value == "true";
    }
    if (!exec) return std::nullopt;
    return DesktopEntry{*exec, terminal.value_or(false)};
}

std::vector<std::string> ExecArguments(std::string_view cExec, const std::string& cPath,
                                       const std::string& cUrl) {
    const std::optional<std::vector<ExecWord>> words = SplitExec(cExec);
    // The program is named, not made by a field code. A field code inside
    // quotes is not allowed: a program such as sh -c would read the file's
    // name as a command line.
    if (!words || words->empty() || words->front().text.empty() || words->front().text.find('%') != std::string::npos)
        return {};
    for (const ExecWord& w : *words)
        if (w.quoted && HasFieldCode(w.text)) return {};
    std::vector<std::string> args;
    bool fileGiven = false;
    for (const auto& [word, quoted] : *words) {
        std::string arg;
        bool dropped = false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                arg += word[i];
                continue;
            }
            switch (word[++i]) {
                case 'f': case 'F': arg += cPath; fileGiven = true; break;
                case 'u': case 'U': arg += cUrl; fileGiven = true; break;
                case '%': arg += '%'; break;
                default: dropped = true;  // %i %c %k and the deprecated codes
            }
        }
        // A word made of dropped codes alone is no argument.
        if (!arg.empty() || !dropped) args.push_back(std::move(arg));
    }
    if (!fileGiven) args.push_back(cPath);
    return args;
}

}  // namespace kit::controls
