#pragma once
// The game's sounds, synthesised at start (no sound files): a soft click for a lifted or
// dropped ball, a low "uh-uh" for a refused drop and a bright chime for a sorted bowl. Played through SDL's own audio; without
// an audio device the game goes on silently.

#include <SDL.h>

#include <string>
#include <vector>

namespace bowlful::app {

class Audio {
public:
    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the default output; false (with the reason in `error`) when there is none.
    bool open(std::string& error);
    bool isOpen() const { return device_ != 0; }
    // Plays a clip by the name the game uses ("click", "success", "refuse"); unknown names click.
    void play(const std::string& clip);

    // The clips themselves, mono floats at `rate` samples a second.
    static std::vector<float> click(int rate);
    static std::vector<float> success(int rate);
    static std::vector<float> refuse(int rate);

private:
    struct Voice {
        const std::vector<float>* clip;
        size_t at;
    };
    static void callback(void* self, Uint8* stream, int bytes);
    void mix(float* out, int frames);

    SDL_AudioDeviceID device_ = 0;
    int channels_ = 1;
    std::vector<float> click_, success_, refuse_;
    std::vector<Voice> voices_;  // touched under the device lock
};

}  // namespace bowlful::app
