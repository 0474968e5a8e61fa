// The field: shots, rocks and their rolls, levels, aliens, bonuses, the burst, effects and score.
#include <cmath>

#include "game_fixture.h"
#include "game/geometry.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;
using FieldTest = GameTest;

// Heading -90 points up the screen, so y falls by 7 a frame while x stays put. After 42 moves y is
// 300 - 294 = 6, and the 43rd takes it to -1.
TEST_F(FieldTest, ALaserFliesSevenPixelsAFrameUntilStrictlyOffScreen) {
    create_shot(400, 300, -90, 0, 0, 1, shot_side::player, kit::blend_additive);
    // Copying the pointer out of the snapshot lets the test go on reading the shot's position
    // after the list has dropped it.
    const auto shot = world().shot_list.snapshot()[0];
    pass_frames(1, update_shots);
    EXPECT_NEAR(shot->x, 400, 1e-4);
    EXPECT_NEAR(shot->y, 293, 1e-4);
    int frames_alive = 1;
    while (world().shot_list.contains(shot.get())) {
        pass_frames(1, update_shots);
        ++frames_alive;
    }
    EXPECT_LT(shot->y, 0);
    EXPECT_EQ(frames_alive, 43);  // 300 / 7 = 42.9: the 43rd move takes it below 0

    parked_shot(800, 0, shot_side::player);  // exactly on the edge: stays
    pass_frames(1, update_shots);
    EXPECT_EQ(world().shot_list.size(), 1u);
}

// Both lasers sit 5 pixels from the missile. Each makes its own explosion, yet the missile goes
// once and neither laser is used up, which leaves two shots.
TEST_F(FieldTest, TwoLasersNearAnAlienMissileMakeTwoSmallExplosionsAndRemoveItOnce) {
    parked_shot(200, 205, shot_side::player);
    parked_shot(200, 195, shot_side::player);
    Shot& missile = parked_shot(200, 200, shot_side::alien, 4);
    pass_frames(1, update_shots);
    // Only the address is compared here. The missile's fields are not read after the pass, because
    // the list has let go of it by then.
    EXPECT_FALSE(world().shot_list.contains(&missile));
    EXPECT_EQ(world().shot_list.size(), 2u);
    const auto explosions = world().explosion_list.snapshot();
    ASSERT_EQ(explosions.size(), 2u);
    EXPECT_FLOAT_EQ(explosions[0]->scale, 0.5f);
    // 205 is the first laser's y, not the missile's 200: explosions appear where the laser is, in
    // the order the lasers were created.
    EXPECT_EQ(explosions[0]->y, 205);
}

// The gameplay draws one shot rock makes, in the game's order: the two fragments (heading, speed,
// cell time), then the bonus roll and, failing it, the alien roll. Its explosion's turn comes from
// the looks generator.
struct Rolls {
    bool bonus;
    // Holds 0 when no bonus was rolled.
    int bonus_kind;
    // Rolled only after the bonus roll fails, so this and bonus are not both true.
    bool alien;
};

// Replays the draws of a hit without touching the field. It reseeds the shared generator and
// leaves it advanced, so a caller must seed again before running the real pass.
Rolls predict_big_rock_hit(int seed) {
    kit::seed_rnd(seed);
    for (int fragment = 0; fragment < 2; ++fragment) {
        // The three results are thrown away; drawing them keeps the generator in step, so that the
        // next draw is the bonus roll. A draw added to or removed from fragment creation has to be
        // mirrored here.
        kit::rnd_int(360, 1);
        kit::rnd_float(0.4, 0.6);
        kit::rnd_int(20, 30);
    }
    // A 5 means a bonus, and a second draw then picks its kind: a 2, for example, reads kinds[1],
    // which is 20. In this branch the alien draw is not made at all.
    if (kit::rnd_int(10, 1) == 5) {
        const int kinds[] = {10, 20, 50, 60, 70};
        return {true, kinds[kit::rnd_int(5, 1) - 1], false};
    }
    return {false, 0, kit::rnd_int(16, 1) == 8};
}

// Tries seeds from 1 to 9999 and returns the first whose predicted hit has exactly this outcome.
// As the search starts at 1, 0 is free to mean that none was found. Asking for both a bonus and an
// alien gives 0.
int seed_with(bool bonus, bool alien) {
    for (int seed = 1; seed < 10000; ++seed) {
        const Rolls r = predict_big_rock_hit(seed);
        if (r.bonus == bonus && r.alien == alien) return seed;
    }
    return 0;
}

struct RollCase {
    const char* what;
    bool bonus;
    bool alien;
};

class RockHit : public GameTest, public ::testing::WithParamInterface<RollCase> {};

// Finds a seed with the wanted outcome, works out the exact result from it, then replays the same
// seed through update_rocks and compares.
TEST_P(RockHit, BigRockSplitsScoresAndRollsForABonusOrAnAlien) {
    const RollCase c = GetParam();
    const int seed = seed_with(c.bonus, c.alien);
    ASSERT_NE(seed, 0);
    const Rolls expected = predict_big_rock_hit(seed);
    parked_rock(200, 200, 3);
    parked_shot(210, 190, shot_side::player);
    // Seeding comes last, after the prediction and the parking, so the hit's first draw is also
    // the seed's first draw.
    kit::seed_rnd(seed);
    pass_frames(1, update_rocks);

    const auto rocks = world().rock_list.snapshot();
    ASSERT_EQ(rocks.size(), 2u);
    for (const auto& r : rocks) {
        EXPECT_EQ(r->size, 2);
        EXPECT_NEAR(r->x, 200 + r->vx, 1e-4);  // made at the parent's centre, moved in the same pass
    }
    // The count is 3 while the list holds only two rocks, so it must not be taken for the number
    // of rocks on the field.
    EXPECT_EQ(play().rock_count, 3);
    EXPECT_TRUE(world().shot_list.empty());
    // Points land in score_pending first; the visible score follows through tick_score or
    // flush_score.
    EXPECT_EQ(play().score_pending, 5);
    ASSERT_EQ(world().explosion_list.size(), 1u);
    EXPECT_FLOAT_EQ(world().explosion_list.snapshot()[0]->scale, 1.2f);
    EXPECT_FLOAT_EQ(flash().alpha, 0.5f);
    EXPECT_EQ(starts_of("RockExplode"), 1);

    const auto bonuses = world().bonus_list.snapshot();
    EXPECT_EQ(bonuses.size(), c.bonus ? 1u : 0u);
    if (c.bonus) {
        EXPECT_EQ(bonuses[0]->kind, expected.bonus_kind);
    }
    EXPECT_EQ(world().alien_list.size(), c.alien ? 1u : 0u);
    // Only update_rocks ran, so no drawing has faded the banner and its alpha is still the
    // starting 0.9.
    EXPECT_EQ(banner("AlienAttack").alpha, c.alien ? 0.9f : 0.0f);
    EXPECT_EQ(starts_of("AlienAttack"), c.alien ? 1 : 0);
}

// There is no row with both bonus and alien, since one hit cannot give both. The last argument
// names each case after its what field.
INSTANTIATE_TEST_SUITE_P(Rolls, RockHit,
                         ::testing::Values(RollCase{"nothing", false, false}, RollCase{"bonus", true, false},
                                           RollCase{"alien", false, true}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(FieldTest, TwoLasersInReachDestroyABigRockTwice) {
    // A seed whose two hits drop no bonus, found by trying.
    for (int seed = 1;; ++seed) {
        empty_field(seed);
        parked_rock(200, 200, 3);
        parked_shot(200, 210, shot_side::player);
        parked_shot(200, 190, shot_side::player);
        // Seeds again after parking so the result depends only on the pass itself, and a seed that
        // works keeps working.
        kit::seed_rnd(seed);
        pass_frames(1, update_rocks);
        if (world().bonus_list.empty()) break;
        // Bounds the endless loop: if no seed below 100 avoids a bonus, the test fails instead of
        // hanging.
        ASSERT_LT(seed, 100);
    }
    // The rock is still tested against the second laser after the first has hit it. Each hit adds
    // two fragments, an explosion and 5 points, hence 4 rocks, 2 explosions and 10 points.
    EXPECT_EQ(world().rock_list.size(), 4u);
    EXPECT_EQ(world().explosion_list.size(), 2u);
    EXPECT_EQ(play().score_pending, 10);
    EXPECT_TRUE(world().shot_list.empty());
}

// A size 1 rock leaves no fragments, and its explosion is drawn at 0.5 against 1.2 for a big one.
// A hit from the alien side earns nothing.
TEST_F(FieldTest, AlienMissileBreaksASmallRockForNothing) {
    parked_rock(200, 200, 1);
    parked_shot(205, 200, shot_side::alien, 4);
    pass_frames(1, update_rocks);
    EXPECT_TRUE(world().rock_list.empty());
    EXPECT_EQ(play().score_pending, 0);
    ASSERT_EQ(world().explosion_list.size(), 1u);
    EXPECT_FLOAT_EQ(world().explosion_list.snapshot()[0]->scale, 0.5f);
}

// The same rock is tested twice from the same place. With the ship inactive it only sounds the
// warning; once the ship is active it costs a life.
TEST_F(FieldTest, RocksWarnTheShipAndHitItOnlyWhileItIsActive) {
    play().ship_active = 0;
    parked_rock(400 + 69, 300, 3);
    pass_frames(1, update_rocks);
    EXPECT_EQ(starts_of("Warning"), 1);
    EXPECT_EQ(play().lives, 5);
    play().ship_active = 1;
    pass_frames(1, update_rocks);
    EXPECT_EQ(play().lives, 4);
    EXPECT_EQ(starts_of("ShipExplode"), 1);
    EXPECT_EQ(world().rock_list.size(), 1u);  // the rock is not harmed
    // The hit itself makes the ship inactive, so a rock still lying over it does not take another
    // life on the next frame.
    EXPECT_EQ(play().ship_active, 0);
}

// The move takes x to 800.3, which wraps to 0, 5 pixels from the shot. Were collisions tested
// before the wrap, the two would be about 795 pixels apart and the rock would survive.
TEST_F(FieldTest, RockPastTheRightEdgeWrapsBeforeItsCollisionTests) {
    Rock& rock = parked_rock(800, 300, 1);
    rock.vx = 0.3f;
    parked_shot(5, 300, shot_side::player);
    pass_frames(1, update_rocks);
    EXPECT_TRUE(world().rock_list.empty());  // hit at x 0 in the frame it wrapped
}

TEST_F(FieldTest, NextLevelStartsOneFrameAfterTheLastRock) {
    parked_rock(200, 200, 1);
    parked_shot(200, 200, shot_side::player);
    // Placed far from the rock and the shot, so that it is still there when the level changes and
    // shows that the new level clears bonuses.
    create_bonus(600, 100, 10);
    // This runs a whole game frame, unlike pass_frames with a single update step. The level check
    // sees the empty field only on the following frame.
    frames(1);
    EXPECT_EQ(play().level, 1);
    EXPECT_TRUE(world().rock_list.empty());
    frames(1);
    EXPECT_EQ(play().level, 2);
    EXPECT_EQ(world().rock_list.size(), 2u);
    EXPECT_TRUE(world().bonus_list.empty());
    EXPECT_FLOAT_EQ(banner("Nextlevel").alpha, 0.9f);
    EXPECT_EQ(play().ship_active, 0);
}

// Replays the level's random draws to work out where each rock should be, then seeds again and
// lets setup_level make the same draws. The order of the draws is part of what is tested.
TEST_F(FieldTest, LevelSetUpPlacesNBigRocksFiftyDegreesApartAndPicksABackgroundSet) {
    const int seed = 77;
    // The level's draws: the background set, then per rock r, the x and y spreads and the rock's own.
    kit::seed_rnd(seed);
    kit::rnd_int(1, 11);
    std::vector<std::pair<int, int>> expected;
    for (int i = 1; i <= 5; ++i) {
        const int r = kit::rnd_int(400, 800);
        // With r 600 and a draw of 500 for the first rock, cos 50 gives 321.4, cut to 321, so x is
        // 400 - 321 = 79. dx and dy are separate statements because x must be drawn before y.
        const int dx = trunc_int(cos_deg(50 * i) * kit::rnd_int(r / 2, r));
        const int dy = trunc_int(sin_deg(50 * i) * kit::rnd_int(r / 2, r));
        expected.emplace_back(400 - dx, 300 + dy);
        // These belong to the rock itself and are not checked, but skipping them would make the
        // next rock read them as its own r.
        kit::rnd_int(360, 1);
        kit::rnd_float(0.3, 0.5);
        kit::rnd_int(30, 40);
    }
    kit::seed_rnd(seed);
    setup_level(5);
    const auto rocks = world().rock_list.snapshot();
    ASSERT_EQ(rocks.size(), 5u);
    for (std::size_t i = 0; i < rocks.size(); ++i) {
        EXPECT_EQ(rocks[i]->x, expected[i].first);
        EXPECT_EQ(rocks[i]->y, expected[i].second);
        // The snapshot counts from 0 and the angles from 1, hence i + 1. The spread is at least
        // 200 and the smallest cosine here about 0.17, so a rock lies at least 34 pixels to one
        // side and truncation cannot put it on the centre line.
        EXPECT_EQ(rocks[i]->size, 3);
        // Heading 50 i from the centre: left of it while cos is positive, below while sin is.
        EXPECT_EQ(rocks[i]->x < 400, cos_deg(50 * (i + 1)) > 0);
        EXPECT_EQ(rocks[i]->y > 300, sin_deg(50 * (i + 1)) > 0);
    }
    // The third layer depends on the first two: Back06 goes only with Back01 over Back00, and
    // other pairs get Back00.
    EXPECT_EQ(play().back_layer3, play().back_layer1 == "Back01" && play().back_layer2 == "Back00" ? "Back06" : "Back00");
}

TEST_F(FieldTest, AliensWeaveInStepFireTwiceASecondAndExplodePastTheRightEdge) {
    parked_rock(700, 500, 3);
    create_alien();
    create_alien();
    auto aliens = world().alien_list.snapshot();
    EXPECT_EQ(aliens[0]->x, -100);
    const float gap = aliens[1]->y - aliens[0]->y;
    std::vector<double> fired_at;
    std::size_t shots = 0;
    pass_frames(150, [&] {
        update_aliens();
        // A constant gap, checked on each frame, shows that both aliens follow the same weave
        // whatever height they started at.
        EXPECT_NEAR(aliens[1]->y - aliens[0]->y, gap, 1e-3);
        // Growth of the list marks a round. This works because update_shots is not run here, so no
        // shot moves away or is removed.
        if (world().shot_list.size() > shots) fired_at.push_back(hl::now_ms());
        shots = world().shot_list.size();
    });
    // Each fires about every 507 ms (500 ms and up to a frame): three rounds in two seconds.
    ASSERT_EQ(fired_at.size(), 3u);
    EXPECT_EQ(shots, 6u);
    // The timer is looked at once per frame of about 13.33 ms: 37 frames are 493 ms, too early,
    // and 38 are 507.
    EXPECT_NEAR(fired_at[2] - fired_at[1], 507, 7);
    for (const auto& s : world().shot_list.snapshot()) {
        EXPECT_EQ(s->side, shot_side::alien);
        EXPECT_EQ(s->image, pictures().missile);
        // Equal to its own truncation, meaning that aliens fire only at whole degrees.
        EXPECT_EQ(s->angle, std::trunc(s->angle));
    }
    world().shot_list.clear();
    int frames_on_field = 150;
    while (!world().alien_list.empty()) {
        pass_frames(1, update_aliens);
        world().shot_list.clear();
        ++frames_on_field;
    }
    // Counting goes on from the 150 frames already run, so this is the whole time from creation to
    // removal.
    EXPECT_EQ(frames_on_field, 800 + 201);
    // Leaving the field still explodes each alien with its sound, but gives the player no points.
    EXPECT_EQ(play().score_pending, 0);
    EXPECT_EQ(starts_of("ShipExplode"), 2);
}

// With two lasers in reach the alien is paid for and explodes twice, 500 points in all, though it
// is removed once. Unlike a rock hit, this does not use up the shots.
TEST_F(FieldTest, EachPlayerShotInReachDestroysAnAlienForTwoHundredFifty) {
    for (int lasers : {1, 2}) {
        empty_field();
        create_alien();
        Alien& alien = *world().alien_list.snapshot()[0];
        alien.x = 300;
        alien.y = 300;
        for (int i = 0; i < lasers; ++i) parked_shot(300 + 10 * i, 330, shot_side::player);
        parked_shot(300, 300, shot_side::alien, 4);  // its own side's missiles do not hit it
        pass_frames(1, update_aliens);
        EXPECT_TRUE(world().alien_list.empty());
        EXPECT_EQ(play().score_pending, 250 * lasers);
        EXPECT_EQ(world().explosion_list.size(), static_cast<std::size_t>(lasers));
        EXPECT_EQ(world().shot_list.size(), static_cast<std::size_t>(lasers + 1));  // shots fly on
    }
}

struct BonusCase {
    int kind;
    int weapon_class_before;
    int lives_after;
    // Stays equal to the class before when the bonus offers nothing better; weapon bonuses do not
    // lower the class.
    int weapon_class_after;
    const char* announced;  // banner and sound, or "" when it is silent
    int points;
    std::size_t bursts;
};

class BonusPickUp : public GameTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusPickUp, GivesItsEffectBannerSoundAndPoints) {
    const BonusCase c = GetParam();
    ship().weapon_class = c.weapon_class_before;
    // Puts up another banner first, so the test can tell a pick-up that hides it from a silent one
    // that leaves it alone.
    show_banner("Nextlevel", true);
    create_bonus(410, 310, c.kind);
    pass_frames(1, update_bonuses);
    EXPECT_TRUE(world().bonus_list.empty());
    EXPECT_EQ(play().lives, c.lives_after);
    EXPECT_EQ(ship().weapon_class, c.weapon_class_after);
    EXPECT_EQ(play().score_pending, c.points);
    EXPECT_EQ(world().burst_list.size(), c.bursts);
    const std::string announced = c.announced;
    if (announced.empty()) {
        EXPECT_FLOAT_EQ(banner("Nextlevel").alpha, 0.9f);  // nothing hid it
        for (const char* s : {"LaserClass01", "LaserClass02", "LaserClass03"}) EXPECT_EQ(starts_of(s), 0);
    } else {
        EXPECT_FLOAT_EQ(banner(announced).alpha, 0.9f);
        EXPECT_FLOAT_EQ(banner("Nextlevel").alpha, 0.0f);
        EXPECT_EQ(starts_of(announced), 1);
    }
}

// Lives start at 5, so only kind 10 changes them. The last two rows pick up a weapon no better
// than the one carried: points are still paid, but banner and sound stay away.
INSTANTIATE_TEST_SUITE_P(Kinds, BonusPickUp,
                         ::testing::Values(BonusCase{10, 1, 6, 1, "Newlife", 100, 0},
                                           BonusCase{20, 1, 5, 1, "Armageddon", 300, 1},
                                           BonusCase{50, 1, 5, 2, "LaserClass01", 100, 0},
                                           BonusCase{60, 1, 5, 3, "LaserClass02", 150, 0},
                                           BonusCase{70, 3, 5, 4, "LaserClass03", 200, 0},
                                           BonusCase{50, 3, 5, 3, "", 100, 0},
                                           BonusCase{70, 4, 5, 4, "", 200, 0}));

// The ship stays inactive for the bonus's whole life, so it is not picked up: 16 seconds pass,
// then about 100 frames of fading, 17333 ms in all.
TEST_F(FieldTest, BonusWaitsForAnActiveShipAndFadesAfterSixteenSeconds) {
    play().ship_active = 0;
    create_bonus(400, 300, 10);
    const double made = hl::now_ms();
    while (!world().bonus_list.empty()) pass_frames(1, update_bonuses);
    EXPECT_EQ(play().lives, 5);
    EXPECT_NEAR(hl::now_ms() - made, 16000 + 100 * 13.33, 30);

    create_bonus(400, 300, 10);
    // Ten passes over an inactive ship leave the bonus in place; the first pass with an active
    // ship collects it.
    pass_frames(10, update_bonuses);
    play().ship_active = 1;
    pass_frames(1, update_bonuses);
    EXPECT_EQ(play().lives, 6);
}

TEST_F(FieldTest, MissileBurstFiresFourRingsOfThirtyAndFadesAway) {
    create_burst(100, 100);
    const double made = hl::now_ms();
    std::vector<double> ring_times;
    std::size_t shots = 0;
    double removed_after = 0;
    while (!world().burst_list.empty()) {
        // Taken before the update, so when the loop ends it holds the time of the very update that
        // removed the burst.
        removed_after = hl::now_ms() - made;
        update_bursts();
        if (world().shot_list.size() > shots) {
            EXPECT_EQ(world().shot_list.size() - shots, 30u);
            ring_times.push_back(removed_after);
        }
        shots = world().shot_list.size();
        end_frame_slot();
        kit::flip_frame();
    }
    ASSERT_EQ(ring_times.size(), 4u);
    // Rings come 16 frames apart, 16 * 13.33 = 213 ms, so the fourth is due at 853 ms.
    const double expected[] = {213, 426, 640, 853};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ring_times[i], expected[i], 14);
    EXPECT_NEAR(removed_after, 960, 14);
    // Shots are not updated in this test, so the first 30 entries are the first ring, still at the
    // burst's centre. Steps of 12 degrees from 1 end at 349 and close the circle evenly.
    const auto ring = world().shot_list.snapshot();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(ring[i]->angle, 1 + 12 * i);
        EXPECT_EQ(ring[i]->x, 100);
        EXPECT_EQ(ring[i]->side, shot_side::player);
        EXPECT_EQ(ring[i]->blend, kit::blend_alpha);
    }
}

TEST_F(FieldTest, ExplosionShowsTwentyCellsOnEverySecondFrame) {
    create_explosion(100, 100, 20, 1.1f);
    std::vector<int> cells;
    while (!world().explosion_list.empty()) {
        update_explosions();
        // The calls have to be read before flip_frame, which ends the current frame and starts a
        // new record.
        for (const auto& call : hl::current_frame_calls()) {
            if (call.image == pictures().explosion.get()) {
                cells.push_back(call.frame);
                EXPECT_FLOAT_EQ(call.state.scale_x, 1.1f);
                EXPECT_EQ(call.state.blend, kit::blend_additive);
            }
        }
        end_frame_slot();
        kit::flip_frame();
    }
    EXPECT_EQ(cells.front(), 0);
    EXPECT_EQ(cells.back(), 19);
    // Twenty cells at two frames each make 40 draws, with one frame of leeway for timing.
    EXPECT_NEAR(cells.size(), 40u, 1);
    // Explosions draw additively and must put the blend back, or whatever is drawn next would
    // inherit it.
    EXPECT_EQ(kit::get_blend(), kit::blend_solid);
}

TEST_F(FieldTest, FlashAndBannersFadeOncePerFrame) {
    // Repeated triggers do not add up: the flash still starts from 0.5 and lasts as long as a
    // single one.
    for (int i = 0; i < 3; ++i) trigger_flash("WHITE");
    // The lower-case name still finds the Nextlevel banner, so names are matched without regard to
    // case.
    show_banner("nextlevel", true);
    std::vector<float> flash_alphas;
    std::vector<float> banner_alphas;
    pass_frames(200, [&] {
        draw_flashes();
        draw_banners();
        for (const auto& call : hl::current_frame_calls()) {
            if (call.image == flash().image.get()) flash_alphas.push_back(call.state.alpha);
            if (call.image == banner("Nextlevel").image.get()) banner_alphas.push_back(call.state.alpha);
        }
    });
    // Each fade step comes before the draw, so the first alpha seen is 0.48. Losing 0.02 a frame,
    // 0.5 lasts 25 frames; the banner loses 0.005 from 0.9 and lasts 180.
    ASSERT_EQ(flash_alphas.size(), 25u);
    EXPECT_FLOAT_EQ(flash_alphas[0], 0.48f);
    EXPECT_FLOAT_EQ(flash_alphas[1], 0.46f);
    ASSERT_EQ(banner_alphas.size(), 180u);
    EXPECT_FLOAT_EQ(banner_alphas[0], 0.895f);

    show_banner("Nextlevel", true);
    show_banner("LaserClass01", true);  // hides the running one
    EXPECT_FLOAT_EQ(banner("Nextlevel").alpha, 0.0f);
    show_banner("NoSuchBanner", true);  // matches nothing, hides nothing
    EXPECT_FLOAT_EQ(banner("LaserClass01").alpha, 0.9f);
}

TEST_F(FieldTest, BackgroundTurnsBySpinEachTimeItIsDrawn) {
    const auto back01 = world().background_list.snapshot()[1];
    ASSERT_EQ(back01->name, "Back01");
    const float start = back01->rotation;
    // All 100 draws fall within one frame, yet the layer turns by -0.1 each time. Drawing a layer
    // twice in a frame therefore turns it twice as fast.
    for (int i = 0; i < 100; ++i) draw_background("back01");
    EXPECT_NEAR(back01->rotation - start, -10.0f, 1e-3);
    kit::flip_frame();
    EXPECT_EQ(hl::last_frame_calls().size(), 100u);
    EXPECT_FLOAT_EQ(hl::last_frame_calls()[0].state.alpha, 0.5f);
}

TEST_F(FieldTest, ScoreCountsUpAPointAFrameAndTheFlushAddsTheRest) {
    pass_frames(1, [] {});  // the count-up timer has run out when points come in play
    add_score(40);
    std::vector<int> shown;
    pass_frames(15, [&] {
        tick_score();
        shown.push_back(play().score);
    });
    for (int i = 0; i < 15; ++i) EXPECT_EQ(shown[i], i + 1);
    // Fifteen points have been shown by now; the flush adds the other 25 at once.
    flush_score();
    EXPECT_EQ(play().score, 40);

    reset_play_state();
    add_score(40);
    // Forty frames are just enough for 40 points. Both counters must then be back at 0, so that
    // later points start a fresh count.
    pass_frames(40, tick_score);
    EXPECT_EQ(play().score, 40);
    EXPECT_EQ(play().score_pending, 0);
    EXPECT_EQ(play().score_counted, 0);
}

}  // namespace
}  // namespace quorvane::testing
