#include "Host/Shell.h"

#include "App.h"
#include "Events.h"
#include "ScriptHost.h"

void HostShell::runHeadless(std::function<void()> game)
{
    for (auto& hook : BVApp::willStart()) hook();
    // A script without a window drives the game on script time, set before the game first reads the clock.
    std::optional<ScriptHost::Script> script = ScriptHost::load();
    if (script) ScriptClock::start();
    GameThread::start(std::move(game), [] { BVApp::exitProcess(); });
    if (script) ScriptHost::start(std::move(*script));
    MainQueue::serve();
}
