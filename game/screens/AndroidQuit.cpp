#include "game/screens/AndroidQuit.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/popups/Popups.h"

namespace flonkit {

void AndroidQuit::Update() {
    engine::Engine& engine = GetEngine();
    exitTimer -= engine.GetTime().DeltaTime();
    if (!engine.GetInput().BackPressed()) return;
    if (exitTimer > 0) {
        engine::Log().debug("AndroidQuit: quitting");
        engine.Quit();
        return;
    }
    // The short toast (duration code 0) is the only kind the pop-up service shows.
    if (auto* popups = engine.GetSystem<platform::Popups>()) popups->ShowToast("Press again to quit");
    exitTimer = 2;
}

}  // namespace flonkit
