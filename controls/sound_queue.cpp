/*
 * Plays named WAV sounds one at a time through an ISoundOutput. A map holds each name's parsed
 * wave, or null for a name that has no sound, and a FIFO holds the requested names. PlaySound
 * appends a name, and Poll, called from the main tick, starts at most one sound, and only when the
 * output is free. A name missing from the map is looked up once among the built-in sounds and the
 * result is cached, a null result included. A lost output ends all playback for good.
 */
#include "controls/sound_queue.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>
#include <utility>

namespace qv {

namespace {

struct TSoundResource {
    std::string_view Name;  // upper case, no extension
    std::span<const std::uint8_t> Wav;
};

// The program's built-in sounds. None today: the only sounds played are
// the tone previews built in memory.
constexpr std::span<const TSoundResource> kSoundResources;

// "beep.wav" -> "BEEP".
std::string ResourceName(const std::string& Name) {
    // With no dot, rfind gives npos and the whole name is kept; only the last extension goes, so
    // "a.b.wav" becomes "A.B".
    std::string name = Name.substr(0, Name.rfind('.'));
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

TWaveError LoadSoundResource(const std::string& Name, TWaveData& Out) {
    for (const TSoundResource& r : kSoundResources)
        if (r.Name == Name) return ReadWave(std::make_shared<const std::vector<std::uint8_t>>(r.Wav.begin(), r.Wav.end()), Out);
    return TWaveError::Resource;
}

VOrvDXSound::VOrvDXSound(std::unique_ptr<ISoundOutput> Output, std::function<bool()> ApplicationActive)
    : output_(std::move(Output)), active_(std::move(ApplicationActive)) {}

VOrvDXSound::~VOrvDXSound() {
    if (output_) output_->Stop();
}

void VOrvDXSound::AddSound(const std::string& Name, std::vector<std::uint8_t> Wav) {
    if (finalized_) return;
    auto wave = std::make_shared<TWaveData>();
    const auto image = std::make_shared<const std::vector<std::uint8_t>>(std::move(Wav));
    // Errors of the data leave the name without a sound, as asked.
    if (ReadWave(image, *wave) != TWaveError::None) wave.reset();
    // A null entry still records the name, so Poll never looks it up among the built-in sounds.
    table_[Name] = std::move(wave);
}

void VOrvDXSound::PlaySound(const std::string& Name) {
    queue_.push_back(Name);
    // A size of 1 means nothing was waiting ahead; if the output is busy the request waits for the
    // tick.
    if (queue_.size() == 1) Poll();
}

void VOrvDXSound::Poll() {
    // Checked before anything else, so a lost output is noticed even when no request is waiting.
    if (!finalized_ && output_->Lost()) SoundFinalized();
    if (queue_.empty() || finalized_ || !output_->Available() || output_->Playing()) return;
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    // The request is popped before this check, so an inactive application uses up the queue
    // instead of stalling it.
    if (!active_()) return;
    auto entry = table_.find(name);
    if (entry == table_.end()) {
        auto wave = std::make_shared<TWaveData>();
        if (LoadSoundResource(ResourceName(name), *wave) != TWaveError::None) wave.reset();
        entry = table_.emplace(name, std::move(wave)).first;
    }
    // A null or empty wave is consumed without playing.
    if (entry->second && entry->second->Size > 0) output_->Play(entry->second);
}

std::shared_ptr<const TWaveData> VOrvDXSound::Sound(const std::string& Name) const {
    const auto entry = table_.find(Name);
    return entry == table_.end() ? nullptr : entry->second;
}

void VOrvDXSound::SoundFinalized() {
    finalized_ = true;
    output_->Stop();
    for (auto& [name, wave] : table_) wave.reset();
}

}  // namespace qv
