// Whether the custom controls draw in the themed look. The program owns the
// switch and sets it once at start-up (on by default); every control asks it
// when it paints. One of the few process-wide injection points: a per-control
// setting would have to be handed to the clones that device builders make.
#pragma once

namespace qv {

bool ThemesEnabled();
void SetThemesEnabled(bool Enabled);

// Sets the switch for a scope and restores the previous value (tests).
class TScopedThemes {
public:
    explicit TScopedThemes(bool Enabled) : saved_(ThemesEnabled()) { SetThemesEnabled(Enabled); }
    ~TScopedThemes() { SetThemesEnabled(saved_); }
    TScopedThemes(const TScopedThemes&) = delete;
    TScopedThemes& operator=(const TScopedThemes&) = delete;

private:
    bool saved_;
};

}  // namespace qv
