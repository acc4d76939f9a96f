/*
 * Runs the Register function of one scene flow or analytics behaviour after another on the
 * caller's registry and keeps no state. A behaviour added to this group needs both its include and
 * its call here. RegisterMenuTypes does the same for the menu, and no type is in both lists.
 */
#include "flow/SceneFlowTypes.hpp"

#include "flow/Analytics.hpp"
#include "flow/ForBigBanner.hpp"
#include "flow/GameLaunch.hpp"
#include "flow/LevelSelect.hpp"
#include "flow/Loading.hpp"
#include "flow/LoadingBar.hpp"
#include "flow/ShowEvents.hpp"
#include "flow/chkram.hpp"
#include "flow/dontDestroyLoad.hpp"
#include "flow/firebasecall.hpp"
#include "flow/rateus.hpp"
#include "flow/smalldevice.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

void RegisterSceneFlowTypes(TypeRegistry& registry) {
    Loading::Register(registry);
    LoadingBar::Register(registry);
    LevelSelect::Register(registry);
    chkram::Register(registry);
    smalldevice::Register(registry);
    dontDestroyLoad::Register(registry);
    rateus::Register(registry);
    ForBigBanner::Register(registry);
    Analytics::Register(registry);
    firebasecall::Register(registry);
    GameLaunch::Register(registry);
    ShowEvents::Register(registry);
}

}  // namespace lh
