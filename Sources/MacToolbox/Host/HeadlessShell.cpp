#include "Host/Shell.h"

#include "App.h"
#include "Events.h"
#include "ScriptHost.h"

void HostShell::runHeadless(std::function<void()> game)
{
    for (auto& hook : BVApp::willStart()) hook();
    GameThread::start(std::move(game), [] { BVApp::exitProcess(); });
    ScriptHost::start();
    MainQueue::serve();
}
