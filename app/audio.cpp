#include "app/audio.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/runtime.h"

namespace bowlful::app {

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr int kMaxVoices = 12;
}  // namespace

std::vector<float> Audio::click(int rate) {
    // A short wooden "tock": a falling sine with a touch of noise at the attack.
    const int n = rate * 60 / 1000;
    std::vector<float> out(static_cast<size_t>(n));
    unsigned noise = 12345;
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float freq = 900 + 700 * std::exp(-t * 60);
        phase += kTwoPi * freq / rate;
        noise = noise * 1103515245u + 12345u;
        const float hiss = ((noise >> 16) & 0x7fff) / 16384.0f - 1;
        const float attack = std::min(1.0f, t * 2000);
        out[static_cast<size_t>(i)] = attack * (0.5f * std::sin(phase) * std::exp(-t * 70) + 0.12f * hiss * std::exp(-t * 400));
    }
    return out;
}

namespace {
// Notes `step` seconds apart, each ringing to the end of a clip `ring` seconds after the last
// starts; `voice(frequency, t)` is a note's sample t seconds after it starts.
template <class Voice>
std::vector<float> notesOf(int rate, std::initializer_list<float> notes, float step, float ring, Voice voice) {
    const int n = static_cast<int>(rate * (step * (notes.size() - 1) + ring));
    std::vector<float> out(static_cast<size_t>(n), 0.0f);
    int k = 0;
    for (const float f : notes) {
        const int start = static_cast<int>(rate * step * k++);
        for (int i = start; i < n; ++i) out[static_cast<size_t>(i)] += voice(f, static_cast<float>(i - start) / rate);
    }
    return out;
}
}  // namespace

std::vector<float> Audio::success(int rate) {
    // A rising major arpeggio of bell tones: C6, E6, G6, C7.
    return notesOf(rate, {1046.5f, 1318.5f, 1568.0f, 2093.0f}, 0.075f, 0.55f, [](float f, float t) {
        const float env = std::min(1.0f, t * 400) * std::exp(-t * 6.5f);
        return 0.16f * env * (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * f * 2.01f * t) * std::exp(-t * 12));
    });
}

std::vector<float> Audio::refuse(int rate) {
    // A soft, low "uh-uh": two muffled notes falling a third, nothing like the click.
    return notesOf(rate, {233.1f, 185.0f}, 0.11f, 0.16f, [](float f, float t) {
        const float env = std::min(1.0f, t * 150) * std::exp(-t * 22);
        return 0.3f * env * (std::sin(kTwoPi * f * t) + 0.25f * std::sin(kTwoPi * f * 2 * t));
    });
}

namespace {

// The layers under the sound library (ALSA on Linux) print their complaints straight to the
// terminal when no sound card answers: eight lines before the game can say a word. While the
// audio device opens, whatever they print goes to the debug log instead (its file, and the
// terminal only with --verbose).
class StderrIntoLog {
public:
    StderrIntoLog() {
#ifndef __EMSCRIPTEN__
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_ = saved_ >= 0 ? std::tmpfile() : nullptr;
        if (!file_ || ::dup2(::fileno(file_), STDERR_FILENO) < 0) restore();
#endif
    }
    ~StderrIntoLog() {
        if (!file_) return;
        restore();
        std::rewind(file_);
        char line[1024];
        while (std::fgets(line, sizeof line, file_)) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) platform::Log::write(text);
        }
        std::fclose(file_);
    }
    StderrIntoLog(const StderrIntoLog&) = delete;
    StderrIntoLog& operator=(const StderrIntoLog&) = delete;

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace

bool Audio::open(std::string& error) {
    const StderrIntoLog quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &Audio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    channels_ = std::max<int>(1, have.channels);
    click_ = click(have.freq);
    success_ = success(have.freq);
    refuse_ = refuse(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

Audio::~Audio() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void Audio::play(const std::string& clip) {
    if (!device_) return;
    const std::vector<float>* c = clip == "success" ? &success_ : clip == "refuse" ? &refuse_ : &click_;
    SDL_LockAudioDevice(device_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) voices_.erase(voices_.begin());
    voices_.push_back({c, 0});
    SDL_UnlockAudioDevice(device_);
}

void Audio::callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<Audio*>(self);
    audio->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / audio->channels_);
}

void Audio::mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * channels_);
    for (Voice& v : voices_) {
        const size_t n = std::min(static_cast<size_t>(frames), v.clip->size() - v.at);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c) out[i * channels_ + c] += (*v.clip)[v.at + i];
        v.at += n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.clip->size(); });
    for (int i = 0; i < frames * channels_; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace bowlful::app
