/*
 * Enters the effect behaviours in the registry it is handed, each under a string equal to its
 * class name, odd spellings such as RotateAxix included; the strings are plain literals, so
 * renaming a class does not change the name it is registered under.
 */
#include "effects/effects.h"
#include "platform/behaviour.h"

void registerEffects(th::Registry& registry) {
    using namespace effects;
    registry.add<ArrowEffect>("ArrowEffect");
    registry.add<LeftArrowEffect>("LeftArrowEffect");
    registry.add<DownArrowEffect>("DownArrowEffect");
    registry.add<ScaleBtnEffect>("ScaleBtnEffect");
    registry.add<ButtonEffect>("ButtonEffect");
    registry.add<LoopRotate>("LoopRotate");
    registry.add<Rotation>("Rotation");
    registry.add<BlinkEffect>("BlinkEffect");
    registry.add<ReadyEffect>("ReadyEffect");
    registry.add<SwapArt>("SwapArt");
    registry.add<DimWhenOff>("DimWhenOff");
    registry.add<RotateAxix>("RotateAxix");
    registry.add<Done_BGScroller>("Done_BGScroller");
    registry.add<ScrollScript>("ScrollScript");
    registry.add<bgScrollling>("bgScrollling");
}
