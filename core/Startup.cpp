/*
 * Keeps the game's start-up state in file-level globals: the folders recorded by findDataFiles,
 * whether SDL's audio subsystem started, and whether the mixer opened. parseCommandLine runs
 * findDataFiles, reads the default configuration and then applies argv over it, so later options
 * win over the file and over earlier options. startVideo must run before startMixer, because the
 * mixer is opened only when startVideo managed to start the audio subsystem; stopMixer undoes
 * startMixer. fromStartDir needs findDataFiles to have recorded the start folder before it
 * possibly changed into the program's folder.
 */
#include "core/Startup.h"

#include "platform/Files.h"
#include "platform/SdlDrivers.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

StartOptions_S startOptions;

namespace {
std::string programName;
std::string baseDir;
std::string startDir; // the current folder when findDataFiles was called
bool audioStarted = false; // SDL's audio subsystem started
bool mixerOpen = false;    // the mixer opened with the game's format

// Which option wants an argument, and what its error says when it has none.
const char* missingArgumentText(const char* option) {
    if (std::strcmp(option, "-d") == 0)
        return "ERROR: -d must be followed by debug level!\n";
    if (std::strcmp(option, "-df") == 0)
        return "ERROR: -df must be followed by filename!\n";
    if (std::strcmp(option, "-g") == 0)
        return "ERROR: -g must be followed by graphics level!\n";
    if (std::strcmp(option, "-c") == 0)
        return "ERROR: -c must be followed by filename!\n";
    return nullptr;
}

// Reads a "-c" file over `config`; a file that is missing or cannot be read
// is reported (the settings stay as they were) and is no error.
void loadNamedConfig(const std::string& path, GameConfig_S& config, FILE* err) {
    ConfigReadReport_S found;
    config.load(path.c_str(), &found);
    if (found.missing)
        std::fprintf(err, "WARNING - Configuration file '%s' not found!\n", path.c_str());
    else if (found.error)
        std::fprintf(err, "WARNING - Could not read configuration file '%s': %s!\n", path.c_str(),
                     std::strerror(found.error));
}
} // namespace

bool findDataFiles(const char* name) {
    programName = name ? name : "";
    baseDir = ".";
    std::error_code ec;
    // With the error code, a current folder that cannot be read leaves startDir empty instead of
    // throwing, and fromStartDir then uses names unchanged.
    startDir = std::filesystem::current_path(ec).string();
    // Started from another folder: the data lies beside the program.
    if (!vell::isDir("data")) {
        std::string home = vell::programFolder();
        // baseDir changes only when the change of folder succeeded, so it names either "." or the
        // folder that is now current.
        if (!home.empty() && vell::isDir(home + "/data") && vell::changeDir(home))
            baseDir = home;
    }
    return true;
}

const char* getBaseDir() { return baseDir.empty() ? "." : baseDir.c_str(); }
const char* getProgramName() { return programName.c_str(); }

std::string fromStartDir(const char* name) {
    // An empty startDir covers both a call before findDataFiles and a failed current_path; name
    // must not be null. Example: startDir "/opt/game" and "my.cfg" give "/opt/game/my.cfg".
    if (startDir.empty() || name[0] == '/')
        return name;
    return startDir + "/" + name;
}

int applyCommandLine(int argc, char** argv, GameConfig_S& config, StartOptions_S& options, FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        // Options are matched by exact string compare, so "-w1" or "--w" falls through to the
        // incorrect-option error.
        const char* needs = missingArgumentText(opt);
        if (needs) {
            if (std::strcmp(opt, "-d") == 0 || std::strcmp(opt, "-df") == 0)
                std::fputs("WARNING - Debug not compiled in!\n", err);
            // An option that needs an argument but is the last word ends parsing with -1; the
            // settings applied by earlier words stay in config.
            if (i + 1 >= argc) {
                std::fputs(needs, err);
                return -1;
            }
            // The argument is consumed here, so the loop's own ++i then moves past both words.
            const char* arg = argv[++i];
            if (std::strcmp(opt, "-d") == 0) {
                // atoi gives 0 for a non-numeric level and reports no error.
                config.debugLevel = std::atoi(arg);
            } else if (std::strcmp(opt, "-df") == 0) {
                const std::string file = fromStartDir(arg);
                // The new file is opened before the old one is closed, so a failed open keeps the
                // previous debug file.
                FILE* f = std::fopen(file.c_str(), "ae");
                if (!f) {
                    std::fprintf(err, "ERROR: Failed to open file '%s' for append!\n", file.c_str());
                    return -1;
                }
                // stderr is never closed, and a file from an earlier -df is closed so that
                // repeating the option does not leave handles open.
                if (config.debugFile && config.debugFile != stderr)
                    std::fclose(config.debugFile);
                config.debugFile = f;
            } else if (std::strcmp(opt, "-g") == 0) {
                config.graphics = std::atoi(arg);
            } else {
                // The file is read at this point of the command line, so it may override options
                // before it, and options after it override it.
                loadNamedConfig(fromStartDir(arg), config, err);
            }
        } else if (std::strcmp(opt, "-s") == 0) {
            config.sound = false;
        } else if (std::strcmp(opt, "-w") == 0) {
            config.window = true;
        } else if (std::strcmp(opt, "-16") == 0) {
            config.depth = 16;
        } else if (std::strcmp(opt, "-skipintro") == 0) {
            options.skipIntro = true;
        } else {
            std::fputs("ERROR: Incorrect command line option!\n", err);
            return -1;
        }
    }
    return 0;
}

void parseCommandLine(int argc, char** argv) {
    findDataFiles("vellrun");
    // The default file is read before any option, which is what lets the command line override it.
    gameConfig.load(GameConfig_S::kPath);
    if (applyCommandLine(argc, argv, gameConfig, startOptions, stderr) != 0)
        std::exit(-1);
}

int startVideo(GameConfig_S& config, SDL_Surface** screen) {
    *screen = nullptr;
    vell::setSdlDrivers(config.dxAudio, config.dxVideo);
    // No SDL timers: the game's own (platform/Timers.h) sleep while nothing
    // is due, where SDL's thread would look every millisecond.
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        // The exit code stays 1; the player learns why.
        std::fprintf(stderr, "ERROR: Could not start SDL: %s\n", SDL_GetError());
        return 1;
    }
    // A sound device that cannot be started means silence for this run; the
    // player's setting stays as it is.
    audioStarted = config.sound && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Without -w the mode is fullscreen.
    Uint32 flags = SDL_OPENGL | (config.window ? 0 : SDL_FULLSCREEN);
    *screen = SDL_SetVideoMode(config.width, config.height, config.depth, flags);
    if (!*screen) {
        std::fputs("ERROR! Could not open OpenGL graphics device!\n", stderr);
        // SDL is already shut down when -1 comes back.
        SDL_Quit();
        return -1;
    }
    SDL_ShowCursor(0);
    setCaption();
    return 0;
}

bool openMixer() {
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 4096) != 0)
        return false;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns 0 when the device is not open; a device that opened with another rate,
    // format or channel count is closed again, so an open mixer always has exactly the requested
    // format.
    if (!Mix_QuerySpec(&freq, &format, &channels) || freq != 22050 || format != AUDIO_S16SYS || channels != 2) {
        Mix_CloseAudio();
        return false;
    }
    return true;
}

void startMixer(const GameConfig_S& config) {
    mixerOpen = false;
    if (!config.sound || !audioStarted)
        return;
    if (!openMixer()) {
        std::fprintf(stderr, "Sound is off for this run: the sound device does not play 22050 Hz 16-bit stereo (%s)\n",
                     Mix_GetError());
        return;
    }
    mixerOpen = true;
}

// It reads the global gameConfig rather than the config given to startMixer, so switching sound
// off in the settings silences the game while the mixer stays open.
bool soundActive() { return gameConfig.sound && mixerOpen; }

void stopMixer() {
    if (mixerOpen)
        Mix_CloseAudio();
    mixerOpen = false;
}

void setCaption() { SDL_WM_SetCaption("Vellicorn", "Vellicorn"); }

bool checkDataFile(const char* path, long minBytes) {
    FILE* f = vell::openFile(path, "rb");
    if (!f) {
        std::fprintf(stderr, "ERROR: Missing data file '%s'!\n", path);
        return false;
    }
    long size = -1;
    // A failed seek or tell leaves size at -1, which counts as too short for any minBytes of 0 or
    // more.
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    if (size < minBytes) {
        std::fprintf(stderr, "ERROR: Data file '%s' is too short!\n", path);
        return false;
    }
    return true;
}
