/*
 * Holds the game's settings in the global gameConfig and moves them to and from a plain text file
 * of "key value" lines. load() reads the file line by line and passes each line to applyLine(),
 * which splits it with splitWords() and picks the setting by key prefix. Lines that change nothing
 * are reported by number in a ConfigReadReport_S. save() writes the comment lines already in the
 * target file, then toText()'s lines, into a temporary file that is renamed over the target.
 * setDefaults() gives the values that applyLine() also falls back to when it rejects a depth,
 * texmode or resolution value.
 */
#include "core/GameConfig.h"

#include "core/ConfigFile.h"
#include "platform/FileIO.h"
#include "platform/Files.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// load() changes only the fields whose keys it reads; every other field keeps whatever it held
// before the call.
GameConfig_S gameConfig;

namespace {

// fgets stores at most kLineSize - 1 characters plus the terminator, which is why load() must peek
// one more character to tell a 199-character line from a longer one.
constexpr int kLineSize = 200; // at most 199 characters of a line
constexpr int kWordSize = 40;  // at most 39 characters of a word

// True when `word` begins with `prefix`.
bool startsWith(const char* word, const char* prefix) {
    // Only strlen(prefix) characters are compared, so "shadow", "shadows" and "shadowing" all
    // match "shadow", while a word shorter than the prefix never matches.
    return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}

// These are prefix tests, so "nope" counts as off and "yesterday" as on. A word that is neither
// gives false from both, and each caller decides which way that falls: keys read with !isOffWord
// default to on, keys read with isOnWord default to off.
bool isOffWord(const char* v) { return startsWith(v, "0") || startsWith(v, "off") || startsWith(v, "no"); }
bool isOnWord(const char* v) { return startsWith(v, "1") || startsWith(v, "on") || startsWith(v, "yes"); }

// Splits the line into up to `maxWords` blank-separated, lower-cased words;
// longer words are cut to kWordSize - 1 characters. Returns the word count.
int splitWords(const char* line, char words[][kWordSize], int maxWords) {
    int n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    // Stops after maxWords words even if text remains, so any words beyond the fourth are dropped
    // silently.
    while (n < maxWords) {
        while (*p && std::isspace(*p))
            ++p;
        if (!*p)
            break;
        int len = 0;
        while (*p && !std::isspace(*p)) {
            // Characters past kWordSize - 1 are still consumed but not stored, so a long word is
            // cut short rather than split into two words.
            if (len < kWordSize - 1)
                words[n][len++] = static_cast<char>(std::tolower(*p));
            ++p;
        }
        words[n][len] = 0;
        ++n;
    }
    return n;
}

// Maps a value to 0..3 by leading digit or word prefix. The tests are prefix tests, so "10" gives
// 1. Anything unrecognised, "4" included, gives 1.
int difficultyOf(const char* v) {
    if (startsWith(v, "0") || startsWith(v, "easy"))
        return 0;
    if (startsWith(v, "1") || startsWith(v, "aver"))
        return 1;
    if (startsWith(v, "2") || startsWith(v, "diff"))
        return 2;
    if (startsWith(v, "3") || startsWith(v, "imp"))
        return 3;
    return 1;
}

int textLevelOf(const char* v) {
    if (startsWith(v, "2") || startsWith(v, "medium"))
        return 2;
    if (startsWith(v, "3") || startsWith(v, "high"))
        return 3;
    return 1; // "1", "normal" and anything else
}

const char* onOff(bool b) { return b ? "on" : "off"; }

// This is the inverse of difficultyOf for toText(). An out-of-range value prints as "average",
// which difficultyOf reads back as 1.
const char* difficultyName(int d) {
    static const char* const names[] = {"easy", "average", "difficult", "impossible"};
    return d >= 0 && d <= 3 ? names[d] : "average";
}

} // namespace

// These are also the fallback values applyLine() uses for a rejected value: depth 24, texMode 5
// and 1024 x 768.
void GameConfig_S::setDefaults() {
    debugLevel = 0;
    graphics = 9;
    sound = true;
    debugFile = stderr;
    ifaceSmall = false;
    texMode = 5;
    linear = true;
    shadows = true;
    fog = true;
    depth = 24;
    window = false;
    width = 1024;
    height = 768;
    dxAudio = false;
    dxVideo = false;
    smoothWalk = true;
    difficulty = 1;
    audioSpecial = true;
    audioMusic = true;
    textLevel = 1;
    freeNavigation = false;
    mouseSupport = false;
    partyGold = false;
}

// Returns false, changing nothing, when the line has fewer than two words or an unknown key, so
// that load() can report it. A recognised key with a rejected value still returns true after
// storing the fallback value. Keys and values arrive lower-cased, so "Depth 32" and "depth 32" act
// alike.
bool GameConfig_S::applyLine(const char* line) {
    char words[4][kWordSize];
    if (splitWords(line, words, 4) < 2)
        return false;
    const char* key = words[0];
    const char* v = words[1];

    // The first prefix that matches decides, in this order.
    if (startsWith(key, "depth")) {
        int d = std::atoi(v);
        // atoi gives 0 for a non-number, so "depth abc" falls back to 24 just as "depth 20" does.
        depth = (d == 16 || d == 24 || d == 32) ? d : 24;
    } else if (startsWith(key, "sound")) {
        sound = !isOffWord(v);
    } else if (startsWith(key, "iface")) {
        // Any other value, "high" included, selects the large interface.
        ifaceSmall = startsWith(v, "small") || startsWith(v, "low");
    } else if (startsWith(key, "texmode")) {
        int t;
        // sscanf reads a leading integer, so "7x" gives 7. A value without a leading integer
        // resets texMode to 5.
        texMode = std::sscanf(v, "%d", &t) == 1 ? t : 5;
    } else if (startsWith(key, "linear")) {
        linear = !isOffWord(v);
    } else if (startsWith(key, "shadow")) {
        shadows = !isOffWord(v);
    } else if (startsWith(key, "fog")) {
        fog = !isOffWord(v);
    } else if (startsWith(key, "window")) {
        window = isOnWord(v);
    } else if (startsWith(key, "dxaudio")) {
        dxAudio = isOnWord(v);
    } else if (startsWith(key, "dxvideo")) {
        dxVideo = isOnWord(v);
    } else if (startsWith(key, "res")) {
        int w = 0, h = 0;
        // If the value does not parse, w and h stay 0 and the else branch runs. Only 1280x1024 and
        // 1600x1200 are kept; every other size, 1024x768 included, stores 1024 x 768.
        std::sscanf(v, "%dx%d", &w, &h);
        if ((w == 1280 && h == 1024) || (w == 1600 && h == 1200)) {
            width = w;
            height = h;
        } else {
            width = 1024;
            height = 768;
        }
    } else if (startsWith(key, "graphics")) {
        int g = std::atoi(v);
        // The value is clamped to 0..9: "12" gives 9, "-3" gives 0, and a non-number gives atoi's
        // 0.
        graphics = g < 0 ? 0 : (g > 9 ? 9 : g);
    } else if (startsWith(key, "smooth")) {
        smoothWalk = !isOffWord(v);
    } else if (startsWith(key, "diff")) {
        difficulty = difficultyOf(v);
    } else if (startsWith(key, "audio-sp")) {
        audioSpecial = !isOffWord(v);
    } else if (startsWith(key, "audio-mu")) {
        audioMusic = !isOffWord(v);
    } else if (startsWith(key, "text")) {
        textLevel = textLevelOf(v);
    } else if (startsWith(key, "free")) {
        freeNavigation = isOnWord(v);
    } else if (startsWith(key, "mouse")) {
        mouseSupport = isOnWord(v);
    } else if (startsWith(key, "party")) {
        partyGold = isOnWord(v);
    } else {
        return false;
    }
    return true;
}

void GameConfig_S::load(const char* path, ConfigReadReport_S* report) {
    ConfigReadReport_S unused;
    // When report is null, a local report stands in, so the rest of the function never has to test
    // for null. The report is reset so that it describes only this read.
    ConfigReadReport_S& found = report ? *report : unused;
    found = ConfigReadReport_S();
    // errno is cleared so that a failure which leaves errno unset is reported as EIO rather than
    // as a stale code.
    errno = 0;
    FILE* f = openConfig(path);
    if (!f) {
        // A file that does not exist is reported as missing, not as an error. In both cases no
        // setting is touched.
        if (errno == ENOENT || errno == ENOTDIR)
            found.missing = true;
        else
            found.error = errno ? errno : EIO;
        return;
    }
    char line[kLineSize];
    int number = 0;
    while (std::fgets(line, sizeof line, f)) {
        // Every physical line is counted, comments and overlong lines included, so the reported
        // numbers match the line numbers of the file.
        ++number;
        size_t len = std::strlen(line);
        bool ended = len > 0 && line[len - 1] == '\n';
        // A buffer without a line end at end of file is the last line of the file, left unended,
        // and is taken as a whole.
        if (!ended && !std::feof(f)) {
            // A line of exactly 199 characters fills the buffer and its line
            // end is the next character: it is a whole line.
            int c = std::fgetc(f);
            if (c != '\n' && c != EOF) {
                // Longer than the buffer: the whole line is skipped, not
                // split into pieces that would read as lines of their own.
                while ((c = std::fgetc(f)) != EOF && c != '\n') {
                }
                found.ignoredLines.push_back(number);
                continue;
            }
        }
        // Only a '#' in the first column marks a comment. A line such as "  # note" is split into
        // words, fails on the unknown key "#", and is reported as ignored.
        if (line[0] == '#')
            continue;
        // A last line without line end counts too.
        char words[1][kWordSize];
        // Blank and whitespace-only lines give no words, so they are neither applied nor reported.
        if (!applyLine(line) && splitWords(line, words, 1) > 0)
            found.ignoredLines.push_back(number);
    }
    // A read error ends the loop just as end of file does. It is told apart here, after the lines
    // read before it have already been applied.
    if (std::ferror(f))
        found.error = errno ? errno : EIO;
    closeConfig(f);
}

// Each setting is written as a key and a value that applyLine() reads back to the same setting,
// for example "texMode" as "texmode" and "iface low" as ifaceSmall.
std::string GameConfig_S::toText() const {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "depth %d\n"
                  "sound %s\n"
                  "iface %s\n"
                  "texMode %d\n"
                  "linear %s\n"
                  "shadows %s\n"
                  "fog %s\n"
                  "window %s\n"
                  "dxaudio %s\n"
                  "dxvideo %s\n"
                  "resolution %dx%d\n"
                  "graphics %d\n"
                  "smoothWalk %s\n"
                  "audio-special %s\n"
                  "audio-music %s\n"
                  "textLevel %d\n"
                  "free-navigation %s\n"
                  "mouse-support %s\n"
                  "party-gold %s\n"
                  "difficulty %s\n",
                  depth, onOff(sound), ifaceSmall ? "low" : "high", texMode, onOff(linear), onOff(shadows),
                  onOff(fog), onOff(window), onOff(dxAudio), onOff(dxVideo), width, height, graphics,
                  onOff(smoothWalk), onOff(audioSpecial), onOff(audioMusic), textLevel, onOff(freeNavigation),
                  onOff(mouseSupport), onOff(partyGold), difficultyName(difficulty));
    return buf;
}

namespace {

// The comment lines of the file at `path` ('#' first), each ended by "\n",
// in their order; "" when there is no such file.
std::string commentLines(const std::string& path) {
    std::string out;
    // Reads the file byte by byte, so comment lines of any length are kept whole.
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
        return out;
    std::string line;
    int c = 0;
    do {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        // The trailing carriage return is dropped, so a file with CRLF line ends gives the same
        // comment text as one with LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            out += line + "\n";
    } while (c != EOF);
    std::fclose(f);
    return out;
}

} // namespace

bool GameConfig_S::save(const char* path, std::string* why) const {
    // The file the reader finds (a differently cased name included).
    const std::string target = vell::resolvePath(path);
    // The player's notes stay, above the settings.
    const std::string text = commentLines(target) + toText();
    const std::string tmp = target + ".tmp";
    auto fail = [&](int err) {
        // An errno of 0 is reported as EIO, for example when ioWrite returns 0 without setting
        // errno.
        const char* reason = std::strerror(err ? err : EIO);
        std::fprintf(stderr, "ERROR: Could not write '%s': %s\n", path, reason);
        if (why)
            *why = reason;
        return false;
    };
    // A temporary file left by an earlier run goes first, so that the new
    // file gets the mode of a new file.
    std::remove(tmp.c_str());
    int fd = vell::ioOpen(tmp.c_str(), true);
    if (fd < 0)
        return fail(errno);
    size_t done = 0;
    bool ok = true;
    // ioWrite may write only part of the text, so the loop resumes from done until every byte is
    // out. A return of 0 or less stops the loop rather than retrying forever.
    while (ok && done < text.size()) {
        long n = vell::ioWrite(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // errno is captured at once, because the sync and close calls that follow can overwrite it.
    int err = ok ? 0 : errno;
    if (ok && !vell::ioSync(fd)) {
        ok = false;
        err = errno;
    }
    // Close is called on every path after a successful open. Its error counts only when nothing
    // failed before, so the first error is the one reported.
    if (vell::ioClose(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::remove(tmp.c_str());
        return fail(err);
    }
    return true;
}
