/*
 * Registers the fish tank's controller, its decoration drag and its hand drag.
 */
#include "platform/behaviour.h"
#include "s3.h"
#include "s3_dec.h"
#include "s3_drag.h"

void registerS3(th::Registry& registry) {
    registry.add<game::s3>("s3");
    registry.add<game::s3_dec>("s3_dec");
    registry.add<game::s3_drag>("s3_drag");
}
