// zorvanta: the desktop game and the headless runner in one binary.
#include <cstdio>

#include "app/game_app.h"
#include "platform/scene/content_format.h"
#include "platform/services/log.h"

int main(int argc, char** argv) {
    zv::AppOptions opts;
    std::string err;
    if (!zv::parseArgs(argc, argv, opts, err)) {
        std::fprintf(stderr, "zorvanta: %s\n%s", err.c_str(), zv::usage());
        return 2;
    }
    // Formatting ends the process before a GameApp exists, so no store is opened and no scene
    // loaded. It also takes precedence over --help.
    if (!opts.formatContent.empty()) {
        std::string report;
        int bad = zv::formatContentDir(opts.formatContent, opts.formatCheck, report);
        std::fputs(report.c_str(), bad ? stderr : stdout);
        return bad ? 1 : 0;
    }
    if (opts.help) {
        std::fputs(zv::usage(), stdout);
        return 0;
    }
    zv::Log::setEcho(true);
    zv::GameApp app;
    // A failed boot exits with 1, or with 3 for a replay from another build or other content.
    if (!app.boot(opts, err)) {
        std::fprintf(stderr, "zorvanta: %s\n", err.c_str());
        return app.bootExitCode();
    }
    return opts.headless ? zv::runHeadless(app) : zv::runDesktop(app);
}
