#include "command.h"

#include "handset_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The library attaches to its handset when it is loaded, before main runs,
// by ZEL_HANDSET. A --handset that names another directory therefore
// restarts this program with ZEL_HANDSET set to it, so that the library in
// this process serves the handset the command is about.
void attach_library_to(int argc, char** argv) {
    const char* dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--handset") == 0 && i + 1 < argc)
            dir = argv[i + 1];
        else if (std::strncmp(argv[i], "--handset=", 10) == 0)
            dir = argv[i] + 10;
    }
    if (!dir)
        return;
    const char* current = std::getenv(zel::kHandsetEnv);
    if (current && std::strcmp(current, dir) == 0)
        return;
    setenv(zel::kHandsetEnv, dir, 1);
    execv("/proc/self/exe", argv);
}

} // namespace

std::string zeltime::context::dir() const {
    return handset_option.empty() ? zel::handset_dir_default() : handset_option;
}

int main(int argc, char** argv) {
    attach_library_to(argc, argv);
    zeltime::context ctx;
    CLI::App app{"zeltime: boot an emulated handset, read its time, drive its edges"};
    app.require_subcommand(1);
    app.fallthrough(); // --handset may also follow the subcommand
    app.add_option("--handset", ctx.handset_option,
                   "handset directory (else $ZEL_HANDSET, else the per-user default)")
        ->envname(zel::kHandsetEnv);
    zeltime::add_handset_commands(app, ctx);
    zeltime::add_clock_commands(app, ctx);
    zeltime::add_calendar_commands(app, ctx);
    zeltime::add_time_commands(app, ctx);
    zeltime::add_notice_commands(app, ctx);
    zeltime::add_nitz_commands(app, ctx);
    zeltime::add_stress_commands(app, ctx);
    zeltime::add_registry_commands(app, ctx);
    zeltime::add_modem_commands(app, ctx);
    zeltime::add_event_commands(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const zeltime::failure& f) {
        std::fprintf(stderr, "zeltime: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
