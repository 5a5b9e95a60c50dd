// The effects as the shipped scenes use them: the menu's sun is a dial a
// finger turns, and it lies under the privacy panel's close button, which must
// keep every press that lands on it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/register.h"
#include "platform/harness/harness.h"
#include "support/menu_launch.h"
#include "shared/services/game_manager.h"

namespace {

// Signed a - b, in -180..180.
float angleDiff(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

struct MenuSun : support::GameTest {
    MenuSun() {
        start(menutest::freshMenu());
        h->frames(2);
    }
    // A finger pressed at `from` and carried round the sun's middle to `to`.
    void turn(th::Vec2 from, th::Vec2 to) {
        h->press(from);
        h->frames(1);
        h->move(to, 12);
        h->release();
        h->frames(1);
    }
};

TEST_F(MenuSun, TurnsWithTheFingerAroundItsMiddle) {
    th::Vec3 c = obj("sun").position();
    struct Case {
        th::Vec2 from, to;
        float turned;  // degrees, anticlockwise
    } cases[] = {
        {{c.x, c.y - 0.45f}, {c.x + 0.45f, c.y}, 90},           // below to the right: a quarter turn
        {{c.x + 0.45f, c.y}, {c.x, c.y - 0.45f}, -90},          // and back
        {{c.x - 0.3f, c.y + 0.3f}, {c.x + 0.3f, c.y + 0.3f}, -90},  // over the top, clockwise
        {{c.x + 0.2f, c.y + 0.4f}, {c.x + 0.2f, c.y + 0.4f}, 0},    // a press held still: no jump
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.turned);
        float before = obj("sun").rotation();
        turn(k.from, k.to);
        EXPECT_NEAR(angleDiff(obj("sun").rotation(), before), k.turned, 2.0f);
    }
}

TEST_F(MenuSun, TheCloseButtonOverItKeepsItsPress) {
    h->tap("PrivacyPolicies");
    h->frames(1);
    ASSERT_TRUE(obj("Policy").active());
    float before = obj("sun").rotation();
    h->tap("close");
    h->frames(1);
    EXPECT_FALSE(obj("Policy").active());
    EXPECT_FALSE(obj("CloseBtns").active());
    EXPECT_EQ(obj("sun").rotation(), before);
}

}  // namespace
