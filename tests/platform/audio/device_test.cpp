// The device path: with an SDL device open, its audio thread moves the channels on, not the kit's
// clock. SDL's dummy driver stands in for a sound card.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "audio/audio_backend.h"
#include "audio/audio_device.h"
#include "audio/sound.h"
#include "kit/audio.h"
#include "kit/headless.h"

namespace {

kit::SoundRef silence_of_ms(int ms) {
    auto sound = std::make_shared<kit::Sound>();
    sound->rate = 48000;
    sound->samples = std::make_shared<const kit::Pcm>(static_cast<std::size_t>(ms) * 48 * 2, 0);
    return sound;
}

class Device : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        kit::headless::init_headless_platform();
        kit::detail::use_sound_device(kit::detail::sdl_sound_device());
        kit::detail::audio_start(true);
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) GTEST_SKIP() << "no SDL audio driver could be opened";
    }
    void TearDown() override { kit::headless::init_headless_platform(); }
};

TEST_F(Device, AudioThreadPlaysSoundsOut) {
    const auto longer = kit::play_sound(silence_of_ms(60000));
    const auto ch = kit::play_sound(silence_of_ms(30));
    kit::headless::advance_ms(120000);  // the virtual clock no longer drives the mixer
    EXPECT_EQ(kit::channel_playing(longer), 1);

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kit::channel_playing(ch) == 1 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(kit::channel_playing(ch), 0);
    EXPECT_EQ(kit::channel_playing(longer), 1);

    kit::detail::audio_stop();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(kit::channel_playing(longer), 0);
}

// Without a sound card (the usual case on servers and CI machines) opening ALSA fails: that is
// normal and must not fill the terminal. With a card the device opens and nothing is said.
TEST(DeviceMessages, AMissingDeviceIsAtMostOneQuietLine) {
    kit::headless::init_headless_platform();
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    std::FILE* captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    kit::detail::use_sound_device(kit::detail::sdl_sound_device());
    kit::detail::audio_start(true);
    const bool opened = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    kit::detail::audio_stop();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    unsetenv("SDL_AUDIODRIVER");

    std::rewind(captured);
    std::string said;
    for (int c; (c = std::fgetc(captured)) != EOF;) said += static_cast<char>(c);
    std::fclose(captured);
    const auto lines = std::count(said.begin(), said.end(), '\n');
    EXPECT_EQ(lines, opened ? 0 : 1) << said;
    kit::headless::init_headless_platform();
}

}  // namespace
