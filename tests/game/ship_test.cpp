// The ship: thrust, friction, turning, wrapping, the weapon patterns and the trigger.
#include <cmath>

#include "game_fixture.h"
#include "game/geometry.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;
using ShipTest = GameTest;

float speed(const Ship& s) { return std::hypot(s.vx, s.vy); }

// The ship points up, heading -90, so thrust works on vy alone: 0.07 less 0.01 friction gives
// -0.06 in the first frame. Coasting takes off 0.01 a frame, to 0.05 and then in five more frames
// to 0, where the ship has to stop and not start to move backwards.
TEST_F(ShipTest, ThrustGainsSevenHundredthsLessFrictionAndCoastsDown) {
    hl::press_key(kit::vk::up);
    pass_frames(1, control_ships);
    hl::release_key(kit::vk::up);
    EXPECT_NEAR(ship().vx, 0, 1e-6);
    EXPECT_NEAR(ship().vy, -0.06f, 1e-6);
    EXPECT_NEAR(ship().y, 300 - 0.06f, 1e-5);
    EXPECT_EQ(ship().frame, 1);  // the forward cells start on the press
    EXPECT_EQ(starts_of("ShipEngine"), 1);
    pass_frames(1, control_ships);
    EXPECT_NEAR(speed(ship()), 0.05f, 1e-6);
    pass_frames(5, control_ships);
    EXPECT_NEAR(speed(ship()), 0.0f, 1e-6);
}

// The turn begins at 0.2 degrees a frame and grows by 0.1 each frame: the thirty-ninth, index 38,
// gives 0.2 + 38 * 0.1 = 4.0. Index 37 is still at 3.9, and index 39 shows that 4 is the limit.
TEST_F(ShipTest, HeldTurnReachesFourDegreesInTheThirtyNinthFrameAndDecaysWhenReleased) {
    hl::press_key(kit::vk::right);
    std::vector<float> turned;
    pass_frames(40, [&] {
        const float before = ship().heading;
        control_ships();
        turned.push_back(ship().heading - before);
    });
    EXPECT_NEAR(turned[0], 0.2f, 1e-4);
    EXPECT_LT(turned[37], 3.99f);
    EXPECT_NEAR(turned[38], 4.0f, 1e-4);
    EXPECT_NEAR(turned[39], 4.0f, 1e-4);
    hl::release_key(kit::vk::right);
    const float spin = ship().turn_speed;
    pass_frames(1, control_ships);
    EXPECT_NEAR(ship().turn_speed, spin - 0.1f, 1e-4);

    // Both turn keys held cancel each other.
    empty_field();
    hl::press_key(kit::vk::right);
    hl::press_key(kit::vk::left);
    pass_frames(10, control_ships);
    hl::release_key(kit::vk::left);
    EXPECT_FLOAT_EQ(ship().heading, -90);
}

struct WrapCase {
    float x, y;
    float wrapped_x, wrapped_y;
};

class ShipWrap : public GameTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ShipWrap, LeavingAnEdgeComesBackAtTheOpposite) {
    const WrapCase c = GetParam();
    ship().x = c.x;
    ship().y = c.y;
    pass_frames(1, control_ships);
    EXPECT_FLOAT_EQ(ship().x, c.wrapped_x);
    EXPECT_FLOAT_EQ(ship().y, c.wrapped_y);
}

// The ship is put exactly on the opposite edge, without the overshoot: 800.5 comes back as 0, not
// 0.5. The edges themselves belong to the field, so a ship at 800, 600 stays.
INSTANTIATE_TEST_SUITE_P(Edges, ShipWrap,
                         ::testing::Values(WrapCase{800.5f, 300, 0, 300}, WrapCase{400, -0.2f, 400, 600},
                                           WrapCase{-0.1f, 300, 800, 300}, WrapCase{400, 600.1f, 400, 0},
                                           WrapCase{800, 600, 800, 600}));

struct Salvo {
    int weapon_class;
    std::vector<int> angles;  // from heading -90
    int kind;
};

const kit::ImageRef& laser(int kind) {
    return kind == 1 ? pictures().laser1 : kind == 2 ? pictures().laser2 : pictures().laser3;
}

class WeaponClass : public GameTest, public ::testing::WithParamInterface<Salvo> {};

// The ship's speed is cut towards zero before it is added: 3.7 gives 3 and -2.2 gives -2. A shot
// at -90 therefore flies with vx 0 + 3 = 3 and vy -7 - 2 = -9.
TEST_P(WeaponClass, FiresItsPatternWithTheShipsTruncatedVelocity) {
    const Salvo c = GetParam();
    ship().vx = 3.7f;
    ship().vy = -2.2f;
    fire_weapon(ship(), c.weapon_class);
    const auto shots = world().shot_list.snapshot();
    ASSERT_EQ(shots.size(), c.angles.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i]->angle, c.angles[i]);
        EXPECT_EQ(shots[i]->image, laser(c.kind));
        EXPECT_EQ(shots[i]->side, shot_side::player);
        EXPECT_EQ(shots[i]->blend, kit::blend_additive);
        EXPECT_NEAR(shots[i]->vx, cos_deg(c.angles[i]) * 7 + 3, 1e-4);
        EXPECT_NEAR(shots[i]->vy, sin_deg(c.angles[i]) * 7 - 2, 1e-4);
        EXPECT_EQ(shots[i]->x, 400);
    }
    EXPECT_EQ(starts_of("ShipShoot"), static_cast<int>(c.angles.size()));
}

INSTANTIATE_TEST_SUITE_P(Classes, WeaponClass,
                         ::testing::Values(Salvo{1, {-90}, 1}, Salvo{2, {-105, -75}, 1}, Salvo{3, {-90, -100, -80}, 2}));

TEST_F(ShipTest, ClassFourSwingsItsOuterShotsWithTheClock) {
    for (int slots : {0, 27, 81}) {  // the swing at three points of its period
        empty_field();
        wait_slots(slots);
        // The swing follows the game clock, so s is worked out just before the salvo, with no
        // frame between. game_ms() / 8 goes through 360 degrees in 2880 ms. With s at 7.5 the
        // outer shots leave at -97 and -82, cut towards zero from -97.5 and -82.5.
        const double s = sin_deg(game_ms() / 8) * 15;
        fire_weapon(ship(), 4);
        const auto shots = world().shot_list.snapshot();
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_EQ(shots[0]->angle, -90);
        EXPECT_EQ(shots[1]->angle, trunc_int(-90 - s));
        EXPECT_EQ(shots[2]->angle, trunc_int(-90 + s));
        EXPECT_EQ(shots[0]->image, pictures().laser3);
    }
}

TEST_F(ShipTest, OnlyAFreshTriggerPressThatFiresMakesTheShipActive) {
    play().ship_active = 0;
    hl::press_key(kit::vk::space);
    setup_level(1);  // the level start flushes the press
    std::vector<std::size_t> salvo_counts;
    pass_frames(40, [&] {
        control_ships();
        salvo_counts.push_back(world().shot_list.size());
    });
    // A held key goes on firing: 40 frames are about 533 ms, room for two salvos, yet ship_active
    // stays 0.
    EXPECT_EQ(play().ship_active, 0);
    EXPECT_GE(world().shot_list.size(), 2u);  // held: a salvo every 250 ms or so
    hl::release_key(kit::vk::space);
    // 20 frames are about 267 ms, longer than the 250 ms or so between salvos, so the new press
    // can fire at once and ship_active becomes 1.
    pass_frames(20, control_ships);
    hl::press_key(kit::vk::space);
    pass_frames(1, control_ships);
    EXPECT_EQ(play().ship_active, 1);
}

TEST_F(ShipTest, FlickersWhileUntouchableAndPlaysTheRespawnAnimation) {
    play().ship_active = 0;
    ship().respawn_effect = 1;
    std::vector<float> alphas;
    int respawn_frames = 0;
    pass_frames(200, [&] {
        control_ships();
        // The calls are read from the current frame, because the checks run before it is flipped.
        for (const auto& call : hl::current_frame_calls()) {
            if (call.image == pictures().ship.get()) alphas.push_back(call.state.alpha);
            if (call.image == pictures().respawn.get()) {
                ++respawn_frames;
                EXPECT_EQ(call.x, 410);
                EXPECT_EQ(call.y, 285);
                EXPECT_EQ(call.state.blend, kit::blend_additive);
                EXPECT_FLOAT_EQ(call.state.scale_x, 1.5f);
            }
        }
    });
    for (float a : alphas) {
        EXPECT_GE(a, 0.05f);
        EXPECT_LT(a, 0.5f);
    }
    EXPECT_EQ(ship().respawn_effect, 0);
    // 36 cells at 30 ms, stepping on the first frame after each: about 3 frames a cell.
    EXPECT_NEAR(respawn_frames, 108, 4);
    // The respawn cells are drawn with additive blending; solid has to be set again afterwards, or
    // whatever is drawn next would inherit it.
    EXPECT_EQ(kit::get_blend(), kit::blend_solid);
}

// Both missiles are 10 pixels from the ship in the same frame. Once the first hit has cost a life,
// the second must not cost another, so 5 lives become 4 with one explosion and one new ship.
TEST_F(ShipTest, TwoAlienMissilesInReachCostOneLifeAndLeaveOneShip) {
    parked_rock(700, 500, 3);
    parked_shot(410, 300, shot_side::alien, 4);
    parked_shot(390, 300, shot_side::alien, 4);
    pass_frames(1, control_ships);
    EXPECT_EQ(play().lives, 4);
    EXPECT_EQ(world().ship_list.size(), 1u);
    EXPECT_EQ(world().explosion_list.size(), 1u);
    EXPECT_EQ(world().shot_list.size(), 2u);  // the missiles fly on
}

}  // namespace
}  // namespace quorvane::testing
