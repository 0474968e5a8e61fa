/// @file
/// Sounds and the software mixer's channels.
#pragma once

#include <memory>
#include <string>

namespace kit {

inline constexpr int sound_loop = 1;  ///< load_sound flag: the sound repeats until stopped

struct Sound;  ///< decoded PCM
using SoundRef = std::shared_ptr<Sound>;
using Channel = int;  ///< 0 means none

/// OGG Vorbis or RIFF WAVE (8 or 16 bits, mono or stereo); an empty sound on failure.
SoundRef load_sound(const std::string& url, int flags = 0);
/// The sound's length in milliseconds; 0 for an empty sound.
double sound_length_ms(const SoundRef& sound);

/// Start at once, or prepare paused; a new channel when none is given. Returns the channel.
Channel play_sound(const SoundRef& sound, Channel channel = 0);
/// Like play_sound, paused: set_channel_paused(channel, false) starts it.
Channel cue_sound(const SoundRef& sound, Channel channel = 0);
/// A fresh channel for play_sound and cue_sound.
Channel alloc_channel();
/// Stops the channel's sound.
void stop_channel(Channel channel);
/// Pauses or resumes the channel.
void set_channel_paused(Channel channel, bool paused);
void set_channel_volume(Channel channel, float volume);  ///< 0.0-1.0, clamped
int channel_playing(Channel channel);  ///< 1 only while sound plays
/// Scales everything the mixer plays, applied at once to the sounds already playing.
void set_master_volume(float volume);  ///< 0.0-1.0, clamped; 1.0 at start
/// The master volume, 0.0 to 1.0.
float master_volume();

}  // namespace kit
