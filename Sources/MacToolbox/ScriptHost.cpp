/*
 * Drives the program from a text script. The script is found through the environment, split into
 * lines and handed to a thread of its own, where each line is parsed, the last command is allowed
 * to settle and the new one is carried out. Mouse, key and menu choices go into the shared Input,
 * while sleeping, pictures, file names and quitting go through Hooks, so the same loop runs
 * against a live system or replacements. Malformed numbers fall back to defaults and unknown
 * commands are only reported, so neither ends a run.
 */
#include "ScriptHost.h"

#include "App.h"
#include "Events.h"
#include "Files.h"
#include "Menus.h"
#include "Misc.h"
#include "Screen.h"
#include "Host/ShellModel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

struct NamedKey {
    std::string_view name;
    std::uint8_t character;
    std::uint8_t keyCode;
};

// Matched exactly and by case in key(). A name that is not here is taken as text and only its
// first character is sent, so "esc" presses Escape but "escape" presses e.
constexpr NamedKey kNamedKeys[] = {
    {"return", 13, 0x24}, {"enter", 3, 0x4C},     {"tab", 9, 0x30},    {"esc", 27, 0x35},   {"backspace", 8, 0x33},
    {"left", 28, 0x7B},   {"right", 29, 0x7C},    {"up", 30, 0x7E},    {"down", 31, 0x7D},  {"space", 32, 0x31},
};

struct CommandName {
    std::string_view word;
    ScriptHost::Command command;
};

// A word that is not listed leaves the parsed command at unknown, so a new command needs an entry
// here as well as a case in run().
constexpr CommandName kCommands[] = {
    {"wait", ScriptHost::Command::wait},   {"click", ScriptHost::Command::click},
    {"down", ScriptHost::Command::down},   {"up", ScriptHost::Command::up},
    {"move", ScriptHost::Command::move},   {"type", ScriptHost::Command::type},
    {"key", ScriptHost::Command::key},     {"shot", ScriptHost::Command::shot},
    {"menu", ScriptHost::Command::menu},   {"menudump", ScriptHost::Command::menudump},
    {"file", ScriptHost::Command::file},   {"quit", ScriptHost::Command::quit},
};

// A click keeps the button down this long, so code that polls the button between the two setMouse
// calls can see it pressed.
constexpr double kClickHoldSeconds = 0.08;
constexpr double kAfterClickSeconds = 0.1;
constexpr double kAfterCharacterSeconds = 0.05;
constexpr double kAfterKeySeconds = 0.1;
constexpr double kBeforeShotSeconds = 0.1;
constexpr double kAfterMenuSeconds = 0.2;
constexpr double kBeforeFirstLineSeconds = 0.5;
// Script coordinates are kept far inside the integer range, so adding the viewport's origin cannot overflow.
constexpr Int kCoordinateLimit = 1'000'000;

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trimmed(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 0x6, so two bytes. A stray continuation
        // byte such as 0x80 matches no pattern and gives 0, which is refused.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        // The mask strips the length bits from the lead byte. For C3 A9 it is 0x1F, leaving 3; the
        // loop then makes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t scalar = len == 1 ? c : (c & (0x7Fu >> len));
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            scalar = (scalar << 6) | (cc & 0x3Fu);
        }
        // The least scalar that needs each length, indexed by the length itself. C0 80 decodes to
        // 0, below the 0x80 that two bytes must reach, so it is refused as overlong.
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (scalar < kLeast[len] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The Mac Roman byte of one UTF-8 character, '?' when it has none.
std::uint8_t macRomanOf(std::string_view character)
{
    Bytes b = macRoman(character);
    return b.empty() ? '?' : b[0];
}

void sendKeyDown(Int modifiers, std::uint8_t character, std::uint8_t keyCode)
{
    Input& in = Input::shared();
    // Modifiers and event are stored under one lock, so no other holder of it can see the new key
    // with the modifiers of the key before.
    std::lock_guard<std::mutex> held(in.lock);
    in.mods = modifiers;
    // The message carries the character in the low byte and the key code in the next one: return
    // is 13 + 0x24 * 256 = 9229.
    in.enqueueKeyDown(Int{character} + Int{keyCode} * 256, keyCode);
    in.broadcastLocked();
}

} // namespace

std::optional<std::vector<std::string>> ScriptHost::lines(std::string_view text)
{
    // The whole text is checked before any line is made, so a bad byte near the end refuses the
    // script before its first command can run.
    if (!isUtf8(text)) return std::nullopt;
    std::vector<std::string> out;
    std::size_t start = 0;
    // Text that ends in a line feed yields one more, empty line, and empty text yields a single
    // empty line; parse() skips both.
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A script saved with CR LF line ends reads the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::optional<ScriptHost::Line> ScriptHost::parse(std::string_view raw)
{
    std::string_view line = trimmed(raw);
    // Past this point the line starts with a character that is neither space nor tab, which
    // guarantees that words[0] exists. A '#' later in the line is ordinary text.
    if (line.empty() || line.front() == '#') return std::nullopt;
    Line parsed;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size()) break;
        std::size_t end = line.find(' ', i);
        if (end == std::string_view::npos) end = line.size();
        // Only spaces separate words. A tab inside the line stays part of its word, so "wait", a
        // tab and "2" form one unknown command.
        parsed.words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    for (const CommandName& c : kCommands) {
        if (parsed.words[0] == c.word) parsed.command = c.command;
    }
    // Five characters cover "type " and "file ". Only one separating space is dropped, so "type",
    // two spaces and "a" types a space and then a; trailing blanks are already gone through the
    // trimming.
    parsed.rest = line.size() > 5 ? std::string(line.substr(5)) : std::string();
    return parsed;
}

Int ScriptHost::integer(std::string_view word)
{
    // from_chars accepts a leading '-' but no '+', so the plus is removed by hand. Without the
    // second check "+-5" would then be read as -5.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (!word.empty() && word.front() == '-') return 0;
    }
    Int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Parsing must use up the whole word: "12px" stops at the p and gives 0, not 12.
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) return 0;
    return value;
}

std::optional<double> ScriptHost::decimal(std::string_view word)
{
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    std::size_t digits = i;
    while (i < word.size() && isDigit(word[i])) ++i;
    // At least one digit is required before the point, and the test below wants one after it, so
    // ".5" and "5." are refused while "+0.25" passes.
    if (i == digits) return std::nullopt;
    if (i < word.size()) {
        if (word[i] != '.') return std::nullopt;
        std::size_t fraction = ++i;
        while (i < word.size() && isDigit(word[i])) ++i;
        if (i == fraction || i != word.size()) return std::nullopt;
    }
    // The form is checked above; from_chars only converts (it takes no '+').
    if (word.front() == '+') word.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A well-formed number can still lie outside the range of a double; it is refused like bad
    // text, and a "wait" with it then lasts one second.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

double ScriptHost::waitSeconds(const Line& line)
{
    std::optional<double> seconds = line.words.size() > 1 ? decimal(line.words[1]) : std::nullopt;
    if (!seconds) return 1;
    return std::clamp(*seconds, 0.0, kMaxWaitSeconds);
}

std::pair<Int, Int> ScriptHost::point(const std::vector<std::string>& words, const Rect& viewport)
{
    // Missing words count as 0. With a viewport at left 40 and top 20, "click 10 5" gives (50, 25)
    // and "click 10" gives (50, 20).
    auto coordinate = [&](std::size_t i) {
        return i < words.size() ? std::clamp(integer(words[i]), -kCoordinateLimit, kCoordinateLimit) : Int{0};
    };
    return {viewport.left + coordinate(1), viewport.top + coordinate(2)};
}

std::string ScriptHost::outputPath(const std::string& out, const std::string& name)
{
    if (!name.empty() && name.front() == '/') return name;
    return out + "/" + name;
}

void ScriptHost::key(std::string_view name)
{
    Int modifiers = 0;
    // substr cuts a shorter name down to what is there, so a one-letter name is compared without
    // harm. The prefix can stand before a named key too, as in "cmd-left".
    if (name.substr(0, 4) == "cmd-") {
        name.remove_prefix(4);
        modifiers = cmdKey;
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.name == name) {
            sendKeyDown(modifiers, k.character, k.keyCode);
            return;
        }
    }
    // For anything but a named key only the first byte is sent, with key code 0. An empty name, as
    // left by "cmd-" alone, sends nothing.
    Bytes bytes = macRoman(name);
    if (bytes.empty()) return;
    sendKeyDown(modifiers, bytes[0], 0);
}

void ScriptHost::type(std::string_view text, const std::function<void(double)>& sleep)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // There is no check for bad lead bytes here, because lines() has already refused text that
        // is not UTF-8. The clamp below keeps a cut-off character from stepping past the end for
        // callers that pass other text.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        len = std::min(len, text.size() - i);
        sendKeyDown(0, macRomanOf(text.substr(i, len)), 0);
        sleep(kAfterCharacterSeconds);
        i += len;
    }
}

bool writeFileAtomically(const std::string& path, const Bytes& data)
{
    static std::atomic<unsigned> sCounter{0};
    // The process id and the counter keep temporaries apart between processes and between threads.
    // The file sits beside its target because rename cannot cross file systems.
    std::string temporary = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(sCounter++);
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The call stands before "&& written" in these steps so that it runs even after an earlier
    // failure; otherwise a failed write would skip fclose and leak the file.
    written = std::fflush(f) == 0 && written;
    // The data is forced to disk before the rename, so a crash cannot leave the final name on
    // contents that were never stored.
    written = fsync(fileno(f)) == 0 && written;
    written = std::fclose(f) == 0 && written;
    // On any failure the temporary is removed and a file already at the path keeps its old
    // contents.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void ScriptHost::run(const std::vector<std::string>& lines, const std::string& out, const Hooks& hooks)
{
    Input& in = Input::shared();
    for (const std::string& text : lines) {
        std::optional<Line> line = parse(text);
        if (!line) continue;
        // Settling comes after the parse, so blank and comment lines cost no time.
        if (hooks.settle) hooks.settle();
        const std::vector<std::string>& words = line->words;
        switch (line->command) {
        case Command::wait:
            if (double seconds = waitSeconds(*line); seconds > 0) hooks.sleep(seconds);
            break;
        case Command::click: {
            // The viewport is asked for anew with each command, so a point follows a viewport that
            // has moved since the last line. Press and release share one point.
            auto [h, v] = point(words, hooks.viewport());
            in.setMouse(h, v, true);
            hooks.sleep(kClickHoldSeconds);
            in.setMouse(h, v, false);
            hooks.sleep(kAfterClickSeconds);
            break;
        }
        case Command::down:
        case Command::up: {
            auto [h, v] = point(words, hooks.viewport());
            in.setMouse(h, v, line->command == Command::down);
            break;
        }
        case Command::move: {
            auto [h, v] = point(words, hooks.viewport());
            // The current button state is passed on, so a "move" between "down" and "up" is a
            // drag.
            in.setMouse(h, v, in.isButtonDown());
            break;
        }
        case Command::type:
            type(line->rest, hooks.sleep);
            break;
        case Command::key:
            key(words.size() > 1 ? std::string_view(words[1]) : std::string_view("return"));
            hooks.sleep(kAfterKeySeconds);
            break;
        case Command::shot: {
            hooks.sleep(kBeforeShotSeconds);
            std::string path = outputPath(out, words.size() > 1 ? words[1] : "shot.png");
            // Without a picture only the size is reported and no file is written; the script goes
            // on with its next line.
            if (std::optional<Bytes> png = hooks.screenPNG()) {
                writeFileAtomically(path, *png);
            } else {
                auto [width, height] = hooks.pictureSize();
                *hooks.err << "shot: no picture (" << width << "x" << height << ")\n" << std::flush;
            }
            break;
        }
        case Command::menu:
            // With fewer than three words nothing is chosen and nothing is reported, but the pause
            // after the command still takes place.
            if (words.size() >= 3) {
                const Int menuID = integer(words[1]);
                const Int item = integer(words[2]);
                // A player cannot choose what the host menu shows disabled, nor what it does not show.
                if (ShellModel::choiceEnabled(MenuBar::shared().published(), ShellModel::Choice{menuID, item}))
                    in.menuChoice(menuID, item);
                else
                    *hooks.out << "script: menu " << menuID << " " << item << " is disabled, nothing chosen\n"
                               << std::flush;
            }
            hooks.sleep(kAfterMenuSeconds);
            break;
        case Command::menudump: {
            std::string listing = MenuBar::shared().dump();
            writeFileAtomically(outputPath(out, words.size() > 1 ? words[1] : "menus.txt"), Bytes(listing.begin(), listing.end()));
            break;
        }
        case Command::file:
            // The name is the rest of the line rather than words[1], so it may contain spaces.
            hooks.queueFile(std::string(trimmed(line->rest)));
            break;
        case Command::quit:
            hooks.quit();
            // Lines after "quit" are never run, even though the live hook only posts the exit and
            // returns.
            return;
        case Command::unknown:
            *hooks.out << "script: unknown command " << words[0] << "\n" << std::flush;
            break;
        }
    }
}

void ScriptHost::run(const std::vector<std::string>& lines, const std::string& out)
{
    run(lines, out, Hooks::live());
}

ScriptHost::Hooks ScriptHost::Hooks::live()
{
    Hooks h;
    h.sleep = ScriptClock::advance;
    h.settle = ScriptClock::settle;
    // The exit is posted because this hook is called on the script thread, while the process is to
    // end from the main queue.
    h.quit = [] { MainQueue::post([] { BVApp::exitProcess(); }); };
    h.screenPNG = [] { return ::screenPNG(); };
    h.pictureSize = [] {
        ScreenSnapshot shot = Screen::shared().snapshot();
        return std::pair<Int, Int>{shot.width, shot.height};
    };
    h.viewport = [] { return Screen::shared().viewport(); };
    h.queueFile = [](const std::string& name) { HostFiles::shared().queueScriptedFile(name); };
    h.out = &std::cout;
    h.err = &std::cerr;
    return h;
}

namespace {

// The script file's text and lines; nothing, with why, when it cannot be read or is no UTF-8 text.
std::optional<std::vector<std::string>> readScript(const char* path, std::string& why)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A read broken off by a signal has delivered nothing and is simply repeated; other
            // errors close the descriptor and give up with the reason.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::optional<std::vector<std::string>> split = ScriptHost::lines(text);
    if (!split) why = "it is not UTF-8 text";
    return split;
}

} // namespace

void ScriptHost::refuseUnreadable()
{
    const char* script = std::getenv("BV_SCRIPT");
    if (!script) return;
    std::string why;
    // The text read here is thrown away; load() reads the file again when the script is to start.
    if (readScript(script, why)) return;
    // A run whose script never starts would wait for ever on input that never comes.
    std::fprintf(stderr, "The script %s cannot be read (%s), so nothing is run.\n", script, why.c_str());
    // _exit skips the flushing that a normal exit does, so buffered output has to be written out
    // first.
    std::fflush(nullptr);
    _exit(1);
}

std::optional<ScriptHost::Script> ScriptHost::load()
{
    const char* script = std::getenv("BV_SCRIPT");
    if (!script) return std::nullopt;
    std::string why;
    std::optional<std::vector<std::string>> split = readScript(script, why);
    if (!split) return std::nullopt;
    Script loaded{std::move(*split), {}};
    // An empty BV_OUT counts as unset, since outputPath() would otherwise turn a plain name into
    // one at the file system's root.
    if (const char* folder = std::getenv("BV_OUT"); folder && *folder) {
        loaded.out = folder;
    } else {
        std::error_code error;
        loaded.out = std::filesystem::current_path(error).string();
        if (error) loaded.out = ".";
    }
    return loaded;
}

// The script moves into the thread's closure, which keeps its lines alive after the caller has
// returned. The clock is released when run() comes back, whether the lines ran out or "quit" ended
// them.
void ScriptHost::start(Script script)
{
    // Without a thread there is no script, as with an unreadable file; a clock on script time runs free.
    bool started = startHostThread(
        [script = std::move(script)] {
            Hooks hooks = Hooks::live();
            hooks.sleep(kBeforeFirstLineSeconds);
            run(script.lines, script.out, hooks);
            ScriptClock::release();
        },
        0, "Script");
    if (!started) ScriptClock::release();
}

void ScriptHost::start()
{
    if (std::optional<Script> script = load()) start(std::move(*script));
}
