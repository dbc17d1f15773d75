// Parser of the norva-player command line.
#include "Classes/PlayerCommandLine.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// Turns the argument array into a PlayerOptions, reading from left to right and stopping at the
// first mistake with a one-line reason. Small parsers check the form and range of numbers, while a
// lambda in the main loop picks the error text and decides whether the value's argument is used
// up. Values are parsed straight into the options, so after a false return these may be partly
// filled. When two switches set the same mode or number, the later one wins.
bool ParseInt(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // No digits at all leaves end at text, and leftovers as in 12a leave it on the a. A number too
    // big for long comes back as the type's limit, which the ranges used in this parser refuse. On
    // failure out keeps its old value.
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    // The cast loses nothing, since value now lies between two ints.
    out = int(value);
    return true;
}

// Splits at the first x: 800x600 gives w 800 and x + 1 pointing at 600. For 1x2x3 the second part
// is 2x3, which ParseInt refuses at its x. The width is stored before the height is looked at, so
// 800x0 returns false with width already 800.
bool ParseSize(const char* text, int& width, int& height)
{
    const char* x = std::strchr(text, 'x');
    if (x == nullptr)
        return false;
    const std::string w(text, x);
    return ParseInt(w.c_str(), 1, 16384, width) && ParseInt(x + 1, 1, 16384, height);
}
}

// One string literal joined from the pieces, so the caller has nothing to free. It is written by
// hand: a switch, default or range changed in ParsePlayerCommandLine has to be changed here too.
const char* GetPlayerUsage()
{
    return "usage: norva-player [--headless|--windowed] [--frames N] [--unpaced] [--strict] [--screenshot FILE]\n"
           "                    [--gfx-direct|--gfx-threaded|--gfx-client]\n"
           "                    [--size WxH] [--lifecycle EVENTS] [--input FILE] [-targetIOSGraphics N]\n"
           "                    [-targetResolution N] [-antiAliasing N] DATA_FOLDER\n"
           "Runs the data folder DATA_FOLDER (with mainData). Exit status: 0 for a run of the data\n"
           "as it is; 1 when its engine assembly, its global managers or its first level cannot be\n"
           "loaded; 2 for a bad command line or a missing folder; 3 with --strict when an error was logged.\n"
           "  --headless          render without a window (EGL surfaceless)\n"
           "  --windowed          render into an SDL2 window (default when a display is present)\n"
           "  --frames N          display-link ticks to run, at the display's rate (headless\n"
           "                      default 1); a windowed run then\n"
           "                      posts itself a quit event (default: runs until closed)\n"
           "  --unpaced           headless frames back to back, not at the display's rate\n"
           "  --strict            exit with 3 when the run logged an error\n"
           "  --screenshot FILE   write the last presented frame as a PNG\n"
           "  --gfx-direct        draw through the real graphics device itself (default)\n"
           "  --gfx-threaded      draw through the threaded client device, whose render worker\n"
           "                      replays its commands on the real device (for tests and\n"
           "                      comparisons); the summary names the device that ran\n"
           "  --gfx-client        the client device without its worker thread (comparisons)\n"
           "  --size WxH          screen size in pixels (default 640x960)\n"
           "  --lifecycle EVENTS  scripted events TICK:EVENT,... (resign, activate, background,\n"
           "                      foreground, memory, terminate; device turns portrait, upsidedown,\n"
           "                      landscapeleft, landscaperight, faceup, facedown), after the given\n"
           "                      display-link tick\n"
           "  --input FILE        scripted input, one event a line after the display-link tick\n"
           "                      TICK (0: before the first frame; ascending), X Y in pixels\n"
           "                      from the top left; '#' starts a comment:\n"
           "                        TICK touch FINGER began|moved|stationary|ended|canceled X Y\n"
           "                        TICK mouse BUTTON down|move|up X Y\n"
           "                        TICK key NAME down|up        (\"left shift\": quoted)\n"
           "                        TICK text \"TEXT\"             (\\\" and \\\\ escape)\n"
           "                        TICK accel X Y Z\n"
           "                      a bad line is named by its number (exit status 2)\n"
           "  -targetIOSGraphics N, -targetResolution N, -antiAliasing N\n"
           "                      override the player and quality settings of mainData\n"
           "  --help              this text\n";
}

bool ParsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& o, std::string& error)
{
    // Starts at 1 because argv[0] holds the program's name.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // The parsers below run before needValue looks at hasValue, since arguments are evaluated
        // first. The empty string gives them something to refuse where a null pointer would crash
        // strtol.
        const char* value = hasValue ? argv[i + 1] : "";
        // Judges a value that was already parsed: missing first, then bad, and only a good one
        // moves i on. With --frames 5 DATA, i goes from 1 to 2 here and to 3 in the loop, so 5 is
        // not taken for the data folder.
        auto needValue = [&](bool ok, const char* what) {
            if (!hasValue)
                error = arg + " needs " + what;
            else if (!ok)
                error = "bad value '" + std::string(value) + "' for " + arg + " (" + what + ")";
            else
                ++i;
            return hasValue && ok;
        };
        // Help only sets a flag and the loop goes on, so a bad switch after it still fails the
        // parse.
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--headless")
            o.mode = PlayerOptions::kHeadless;
        else if (arg == "--windowed")
            o.mode = PlayerOptions::kWindowed;
        else if (arg == "--unpaced")
            o.unpaced = true;
        else if (arg == "--strict")
            o.strict = true;
        else if (arg == "--gfx-direct")
            o.gfxFront = kGfxDeviceFrontDirect;
        else if (arg == "--gfx-threaded")
            o.gfxFront = kGfxDeviceFrontThreadedClient;
        else if (arg == "--gfx-client")
            o.gfxFront = kGfxDeviceFrontClient;
        else if (arg == "--frames")
        {
            // Zero is a legal count. The default of -1 cannot be typed, so it keeps meaning that
            // no count was given.
            if (!needValue(ParseInt(value, 0, 100000000, o.frames), "a frame count"))
                return false;
        }
        else if (arg == "--screenshot")
        {
            if (!needValue(*value != '\0', "a file name"))
                return false;
            // Relative to where the player was started, as a user means it
            // (files the engine writes otherwise resolve against the data folder).
            o.screenshot = std::filesystem::absolute(value).string();
        }
        else if (arg == "--size")
        {
            if (!needValue(ParseSize(value, o.width, o.height), "WxH"))
                return false;
        }
        else if (arg == "--lifecycle")
        {
            std::string reason;
            // The script is parsed only when there is one, and its reason then becomes the text in
            // brackets of the error. Without a value the expected form is named instead.
            const bool ok = hasValue && ParseLifeCycleScript(value, o.events, reason);
            if (!needValue(ok, hasValue ? reason.c_str() : "TICK:EVENT,..."))
                return false;
        }
        else if (arg == "--input")
        {
            // needValue is not used here, because it would replace the reason LoadInputScript puts
            // into error with its own wording.
            if (!hasValue)
            {
                error = arg + " needs a file name";
                return false;
            }
            if (!LoadInputScript(value, o.input, error))
            {
                error = "--input: " + error;
                return false;
            }
            // Steps over the file name, as needValue does for the other switches.
            ++i;
        }
        else if (arg == "-targetIOSGraphics")
        {
            // -1 is a real setting here and is read as a value although it starts with a dash; not
            // given is -2, which the range shuts out.
            if (!needValue(ParseInt(value, -1, 4, o.targetIOSGraphics), "-1 to 4"))
                return false;
        }
        else if (arg == "-targetResolution")
        {
            if (!needValue(ParseInt(value, 0, 7, o.targetResolution), "0 to 7"))
                return false;
        }
        else if (arg == "-antiAliasing")
        {
            if (!needValue(ParseInt(value, 0, 8, o.antiAliasing), "0 to 8"))
                return false;
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            // Comes after the known switches, so a misspelt one is reported and not taken for the
            // data folder.
            error = "unknown switch '" + arg + "'";
            return false;
        }
        else if (o.dataFolder.empty())
            o.dataFolder = arg;
        else
        {
            error = "more than one data folder given ('" + o.dataFolder + "', '" + arg + "')";
            return false;
        }
    }
    // Checked after the loop because the folder may stand before, between or after the switches.
    // Only its presence is tested here, not whether it exists.
    if (!o.help && o.dataFolder.empty())
    {
        error = "no data folder given";
        return false;
    }
    return true;
}
