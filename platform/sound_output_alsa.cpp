// The ALSA output: a writer thread per played sound, state in atomics the
// owner's thread reads.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sound_output.h"

namespace qv {

namespace {

constexpr std::chrono::milliseconds kStopLimit{2000};
constexpr unsigned kLatencyUs = 100000;
constexpr snd_pcm_uframes_t kChunkFrames = 1024;

snd_pcm_format_t AlsaFormat(unsigned bits) {
    switch (bits) {
        case 8: return SND_PCM_FORMAT_U8;
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        default: return SND_PCM_FORMAT_S32_LE;
    }
}

// What the output and its writer share; the writer holds it, so a writer
// left behind after a stop that overran still writes into live memory.
struct TShared {
    std::atomic<bool> playing{false};
    std::atomic<bool> lost{false};
};

// One played sound.
struct TPlayback {
    std::shared_ptr<TShared> shared;
    std::shared_ptr<const TWaveData> wave;
    std::string device;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

bool DeviceGone(int error) { return error == -ENODEV || error == -EBADFD || error == -ENOTTY; }

void Write(TPlayback& p) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, p.device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
    const TWaveFormat& f = p.wave->Format;
    if (snd_pcm_set_params(pcm, AlsaFormat(f.BitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED, f.Channels,
                           f.SampleRate, 1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    const std::uint8_t* at = p.wave->Samples();
    snd_pcm_uframes_t left = p.wave->Frames();
    bool stopped = false;
    while (left > 0) {
        if (p.stop.load()) {
            stopped = true;
            break;
        }
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, at, std::min(left, kChunkFrames));
        if (n < 0) {
            if (DeviceGone(static_cast<int>(n))) {
                p.shared->lost = true;
                stopped = true;
                break;
            }
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
                stopped = true;
                break;
            }
            continue;
        }
        at += static_cast<std::size_t>(n) * f.BlockAlign;
        left -= static_cast<snd_pcm_uframes_t>(n);
    }
    if (stopped) snd_pcm_drop(pcm);
    else snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
}

void Run(const std::shared_ptr<TPlayback>& p) {
    Write(*p);
    p->shared->playing = false;
    std::lock_guard lock(p->mutex);
    p->done = true;
    p->ended.notify_all();
}

// ALSA's library writes its own complaints (a missing card, a missing
// configuration) to the standard error output; the program keeps that for
// what it has to say itself.
extern "C" void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class TAlsaSoundOutput final : public ISoundOutput {
public:
    explicit TAlsaSoundOutput(std::string Device) : device_(std::move(Device)) {
        static const int silenced = snd_lib_error_set_handler(QuietAlsaErrors);
        (void)silenced;
    }
    ~TAlsaSoundOutput() override { Stop(); }

    bool Available() const override { return !tried_ || available_; }
    bool Playing() const override { return shared_->playing; }
    bool Lost() const override { return shared_->lost; }

    void Play(std::shared_ptr<const TWaveData> Wave) override {
        Stop();
        if (!Wave || Wave->Frames() == 0) return;
        // The device is looked for when the first sound plays, not before.
        if (!tried_) {
            tried_ = true;
            snd_pcm_t* pcm = nullptr;
            if (snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0) {
                available_ = true;
                snd_pcm_close(pcm);
            }
        }
        if (!available_ || shared_->lost) return;
        playback_ = std::make_shared<TPlayback>();
        playback_->shared = shared_;
        playback_->wave = std::move(Wave);
        playback_->device = device_;
        shared_->playing = true;
        thread_ = std::thread(Run, playback_);
    }

    void Stop() override {
        if (!thread_.joinable()) return;
        playback_->stop = true;
        bool done;
        {
            std::unique_lock lock(playback_->mutex);
            done = playback_->ended.wait_for(lock, kStopLimit, [this] { return playback_->done; });
        }
        if (done) {
            thread_.join();
        } else {
            // A device that does not let go: the writer ends on its own, and
            // nothing is played any more.
            thread_.detach();
            shared_->lost = true;
            shared_->playing = false;
        }
        playback_.reset();
    }

private:
    std::string device_;
    bool tried_ = false;
    bool available_ = false;
    std::shared_ptr<TShared> shared_ = std::make_shared<TShared>();
    std::shared_ptr<TPlayback> playback_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<ISoundOutput> MakeAlsaSoundOutput(const std::string& Device) {
    return std::make_unique<TAlsaSoundOutput>(Device);
}

}  // namespace qv
