/*
 * Registers the four service behaviours, each under its own class name; NoBanner comes from the
 * advert manager's header, having none itself.
 */
#include "platform/behaviour.h"
#include "shared/register_parts.h"
#include "shared/services/bg_sound_controller.h"
#include "shared/services/sound_controller.h"
#include "shared/services/ts_ads_manager.h"

void registerServices(th::Registry& registry) {
    registry.add<BgSoundController>("BgSoundController");
    registry.add<SoundController>("SoundController");
    registry.add<TsAdsManager>("TsAdsManager");
    registry.add<NoBanner>("NoBanner");
}
