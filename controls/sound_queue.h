// The named sound queue: short sounds played by name, one after the other.
// A name is registered with WAV data in memory; a name never registered is
// looked up, without its extension and upper-cased, in the program's
// built-in sounds (never as a file). Requests wait in the queue; the main
// tick polls it, and the next sound starts only when the previous one has
// ended and the application is active (while it is not, one request is
// dropped per poll).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_output.h"

namespace qv {

class VOrvDXSound {
public:
    // Output plays the sounds; ApplicationActive tells whether the
    // application is in the foreground.
    VOrvDXSound(std::unique_ptr<ISoundOutput> Output, std::function<bool()> ApplicationActive);
    ~VOrvDXSound();
    VOrvDXSound(const VOrvDXSound&) = delete;
    VOrvDXSound& operator=(const VOrvDXSound&) = delete;

    // Registers the WAV image under Name, or replaces the image of that
    // name; a sound that plays the old image plays it to its end. An image
    // that is no PCM WAV leaves the name without a sound.
    void AddSound(const std::string& Name, std::vector<std::uint8_t> Wav);
    // Queues Name; polls at once when it is the only request.
    void PlaySound(const std::string& Name);
    // The main tick's step.
    void Poll();

    // The read sound of a name, or none.
    std::shared_ptr<const TWaveData> Sound(const std::string& Name) const;
    std::size_t Queued() const { return queue_.size(); }

private:
    // The output reported itself lost: every sound is dropped (the names
    // stay), and nothing is registered or played any more.
    void SoundFinalized();

    std::unique_ptr<ISoundOutput> output_;
    bool finalized_ = false;
    std::function<bool()> active_;
    std::deque<std::string> queue_;
    std::map<std::string, std::shared_ptr<const TWaveData>> table_;
};

// A built-in sound by its upper-case name without extension; TWaveError
// Resource when there is none.
TWaveError LoadSoundResource(const std::string& Name, TWaveData& Out);

}  // namespace qv
