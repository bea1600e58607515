// Constraints keep the settings of one configuration consistent: a level
// stays above its hysteresis, two numbers differ, a text holds no forbidden
// characters, no name is the beginning of another. Each is a dependant of
// the setting it guards (or, over a whole set, a setting under the root);
// the root's refresh cycle runs ApplyConstraint of every node pass after pass
// until none changes anything. Constraints change values only through the
// quiet assignments, and most of them only values that are clean (unchanged
// since the last commit), so nothing is taken away from the user mid-edit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/byte_strings.h"
#include "settings/values.h"

namespace qv {

// Characters $80-$FF of Windows-1250 folded to ASCII: letters with
// diacritics to their base letters, signs to similar ones, $A0 to a blank.
inline constexpr std::string_view kDiacriticsFolding =
    "E*,*'_++*%S<STZZ*''''*--*'s>stzz ''L*A/S'CS<--RZ___l'uP.,as>L'lzRAAAALCCCEEEEIIDDNNOOOOxRUUUUYTBraaaalccceeeeiiddnnoooo-ruuuuyt'";
static_assert(kDiacriticsFolding.size() == 128);

// The folded character; characters below $80 stay.
char FoldDiacritics(char c);

// The character that makes a prefix differ: '9' and 'Z' become 'A', 'z'
// becomes 'a', any other the next character code.
char PrefixSuccessor(char c);

// --- Bases ------------------------------------------------------------------

// On a byte. The view value is the guarded byte itself.
class VSB_Constraint : public VSettingByteDependant {
public:
    explicit VSB_Constraint(VSettingByte* value) : VSettingByteDependant(value) {}
    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t /*value*/) override { return false; }

protected:
    VSettingByte* Guarded() const { return static_cast<VSettingByte*>(GetOwner()); }
};

// On a word, with a range. Levels are read as signed: a value above the
// maximum counts as the value minus 65536.
class VSW_Constraint : public VSettingWordDependant {
public:
    VSW_Constraint(VSettingWord* value, int minimum, int maximum)
        : VSettingWordDependant(value), Minimum(minimum), Maximum(maximum) {}
    std::uint16_t GetViewValue() const override;
    bool SetViewValue(std::uint16_t /*value*/) override { return false; }

protected:
    VSettingWord* Guarded() const { return static_cast<VSettingWord*>(GetOwner()); }
    int Level(const VSettingWord* word) const;

    int Minimum;
    int Maximum;
};

// On a byte string. The view value is the guarded bytes themselves.
class VSVBA_Constraint : public VSettingVarByteArrayDependant {
public:
    explicit VSVBA_Constraint(VSettingVarByteArray* value) : VSettingVarByteArrayDependant(value) {}
    std::string GetViewValue() const override;
    bool SetViewValue(std::string /*value*/) override { return false; }

protected:
    VSettingVarByteArray* Guarded() const { return StringValue(); }
};

// --- Byte constraints -------------------------------------------------------

// value := value AND NOT mask OR bits AND mask, always.
class VSettingByteMask : public VSB_Constraint {
public:
    VSettingByteMask(VSettingByte* value, std::uint8_t mask, std::uint8_t bits)
        : VSB_Constraint(value), Mask(mask), Bits(bits) {}
    bool ApplyConstraint() override;

private:
    std::uint8_t Mask;
    std::uint8_t Bits;
};

// While every listed string is empty (no bytes or a single 0 byte) the masked
// bits take the given bits. With `grey` the strings are shown editable while
// the masked bits are set and read-only otherwise.
class VSB_ConstraintNStr2Bit : public VSB_Constraint {
public:
    VSB_ConstraintNStr2Bit(VSettingByte* value, std::uint8_t mask, std::uint8_t bits,
                           std::vector<VSettingVarByteArray*> strings, bool grey);
    bool ApplyConstraint() override;

private:
    std::uint8_t Mask;
    std::uint8_t Bits;
    std::vector<VSettingVarByteArray*> Strings;
    bool Grey;
};

// No other clean byte of the list holds the guarded byte's value v: such a
// byte moves to the value after v in low..high, wrapping.
class VSB_ConstraintDifVals : public VSB_Constraint {
public:
    VSB_ConstraintDifVals(VSettingByte* value, std::vector<VSettingByte*> bytes, int low, int high);
    bool ApplyConstraint() override;

private:
    std::vector<VSettingByte*> Bytes;
    int Low;
    int High;
};

// Keeps a clean other byte at most (or, with `greaterOrEqual`, at least) the
// guarded byte, compared signed or unsigned.
class VSB_ConstraintLEGE : public VSB_Constraint {
public:
    VSB_ConstraintLEGE(VSettingByte* value, VSettingByte* other, bool greaterOrEqual, bool isSigned)
        : VSB_Constraint(value), Other(other), GreaterOrEqual(greaterOrEqual), Signed(isSigned) {}
    bool ApplyConstraint() override;

private:
    VSettingByte* Other;
    bool GreaterOrEqual;
    bool Signed;
};

// The four thresholds of an analogue input: level 1 and hysteresis 1
// between the low and the middle state, level 2 and hysteresis 2 between the
// middle and the high state.
enum class TAnaThreshold { Level1, Hyst1, Level2, Hyst2 };

// The new value of one threshold within minimum..maximum (levels signed,
// hystereses never below 0); `clean` and `partnerClean` are those of the
// threshold itself and of its partner (the level's hysteresis, the
// hysteresis's level).
int ConstrainAnaThreshold(TAnaThreshold which, int level1, int hyst1, int level2, int hyst2, bool clean,
                          bool partnerClean, int minimum, int maximum);

// Byte thresholds (0-255). Each is created on its own byte with the other
// three in the order level 1, hysteresis 1, level 2, hysteresis 2.
class VSB_ConstraintAnaInput : public VSB_Constraint {
public:
    bool ApplyConstraint() override;

protected:
    VSB_ConstraintAnaInput(TAnaThreshold which, VSettingByte* value, VSettingByte* a, VSettingByte* b,
                           VSettingByte* c);

private:
    TAnaThreshold Which;
    VSettingByte* Others[3];
};

class VSB_ConstraintAnaInputLMLevel : public VSB_ConstraintAnaInput {
public:
    VSB_ConstraintAnaInputLMLevel(VSettingByte* level1, VSettingByte* hyst1, VSettingByte* level2,
                                  VSettingByte* hyst2)
        : VSB_ConstraintAnaInput(TAnaThreshold::Level1, level1, hyst1, level2, hyst2) {}
};

class VSB_ConstraintAnaInputLMHyst : public VSB_ConstraintAnaInput {
public:
    VSB_ConstraintAnaInputLMHyst(VSettingByte* hyst1, VSettingByte* level1, VSettingByte* level2,
                                 VSettingByte* hyst2)
        : VSB_ConstraintAnaInput(TAnaThreshold::Hyst1, hyst1, level1, level2, hyst2) {}
};

class VSB_ConstraintAnaInputMHLevel : public VSB_ConstraintAnaInput {
public:
    VSB_ConstraintAnaInputMHLevel(VSettingByte* level2, VSettingByte* level1, VSettingByte* hyst1,
                                  VSettingByte* hyst2)
        : VSB_ConstraintAnaInput(TAnaThreshold::Level2, level2, level1, hyst1, hyst2) {}
};

class VSB_ConstraintAnaInputMHHyst : public VSB_ConstraintAnaInput {
public:
    VSB_ConstraintAnaInputMHHyst(VSettingByte* hyst2, VSettingByte* level1, VSettingByte* hyst1,
                                 VSettingByte* level2)
        : VSB_ConstraintAnaInput(TAnaThreshold::Hyst2, hyst2, level1, hyst1, level2) {}
};

// Word thresholds within a given range.
class VSW_ConstraintAnaInput : public VSW_Constraint {
public:
    bool ApplyConstraint() override;

protected:
    VSW_ConstraintAnaInput(TAnaThreshold which, VSettingWord* value, VSettingWord* a, VSettingWord* b,
                           VSettingWord* c, int minimum, int maximum);

private:
    TAnaThreshold Which;
    VSettingWord* Others[3];
};

class VSW_ConstraintAnaInputLMLevel : public VSW_ConstraintAnaInput {
public:
    VSW_ConstraintAnaInputLMLevel(VSettingWord* level1, VSettingWord* hyst1, VSettingWord* level2,
                                  VSettingWord* hyst2, int minimum, int maximum)
        : VSW_ConstraintAnaInput(TAnaThreshold::Level1, level1, hyst1, level2, hyst2, minimum, maximum) {}
};

class VSW_ConstraintAnaInputLMHyst : public VSW_ConstraintAnaInput {
public:
    VSW_ConstraintAnaInputLMHyst(VSettingWord* hyst1, VSettingWord* level1, VSettingWord* level2,
                                 VSettingWord* hyst2, int minimum, int maximum)
        : VSW_ConstraintAnaInput(TAnaThreshold::Hyst1, hyst1, level1, level2, hyst2, minimum, maximum) {}
};

class VSW_ConstraintAnaInputMHLevel : public VSW_ConstraintAnaInput {
public:
    VSW_ConstraintAnaInputMHLevel(VSettingWord* level2, VSettingWord* level1, VSettingWord* hyst1,
                                  VSettingWord* hyst2, int minimum, int maximum)
        : VSW_ConstraintAnaInput(TAnaThreshold::Level2, level2, level1, hyst1, hyst2, minimum, maximum) {}
};

class VSW_ConstraintAnaInputMHHyst : public VSW_ConstraintAnaInput {
public:
    VSW_ConstraintAnaInputMHHyst(VSettingWord* hyst2, VSettingWord* level1, VSettingWord* hyst1,
                                 VSettingWord* level2, int minimum, int maximum)
        : VSW_ConstraintAnaInput(TAnaThreshold::Hyst2, hyst2, level1, hyst1, level2, minimum, maximum) {}
};

// --- String constraints -----------------------------------------------------

// Deletes the listed substrings (ASCII letters in any case) until none is
// left.
class VSVBA_ConstraintSubstrIC : public VSVBA_Constraint {
public:
    VSVBA_ConstraintSubstrIC(VSettingVarByteArray* value, std::vector<std::string> substrings)
        : VSVBA_Constraint(value), Substrings(std::move(substrings)) {}
    bool ApplyConstraint() override;

private:
    std::vector<std::string> Substrings;
};

// Folds the characters from $80 and deletes one character.
class VSVBA_ConstraintSubChar : public VSVBA_Constraint {
public:
    VSVBA_ConstraintSubChar(VSettingVarByteArray* value, char deleted) : VSVBA_Constraint(value), Deleted(deleted) {}
    bool ApplyConstraint() override;

private:
    char Deleted;
};

// Keeps only the allowed characters (when there are any), else deletes the
// forbidden ones; then, with `fold`, folds the characters from $80 (texts
// a device sends in SMS messages). Letters the user typed that the fold
// changes are no surprise at the commit: the user is told the text is
// stored without diacritics, and as what.
class VSVBA_ConstraintSubChars : public VSVBA_Constraint {
public:
    VSVBA_ConstraintSubChars(VSettingVarByteArray* value, std::string allowed, std::string forbidden, bool fold)
        : VSVBA_Constraint(value), Allowed(std::move(allowed)), Forbidden(std::move(forbidden)), Fold(fold) {}
    bool ApplyConstraint() override;

private:
    std::string Allowed;
    std::string Forbidden;
    bool Fold;
    // The fold changed what the user typed since the value was last clean.
    bool FoldedTyped = false;
};

// Neither of two strings is the beginning of the other: the guarded one
// gives way while clean, else the other.
class VSVBA_ConstraintDifPref : public VSVBA_Constraint {
public:
    VSVBA_ConstraintDifPref(VSettingVarByteArray* value, VSettingVarByteArray* other)
        : VSVBA_Constraint(value), Other(other) {}
    bool ApplyConstraint() override;

private:
    VSettingVarByteArray* Other;
};

// No clean string of the list begins with the guarded one or is its
// beginning: such a string gives way.
class VSVBA_ConstraintDifPrefX : public VSVBA_Constraint {
public:
    VSVBA_ConstraintDifPrefX(VSettingVarByteArray* value, std::vector<VSettingVarByteArray*> strings)
        : VSVBA_Constraint(value), Strings(std::move(strings)) {}
    bool ApplyConstraint() override;

private:
    std::vector<VSettingVarByteArray*> Strings;
};

// No string of a set is the beginning of another (a setting of its own
// under the root). Strings are first cleaned (control characters dropped,
// characters above $80 folded); then the strings the user changed are
// settled and the others give way, a character raised or a "0" inserted.
class VSVBA_ConstraintDifPrefAll : public VSetting {
public:
    VSVBA_ConstraintDifPrefAll(VSetting* owner, std::vector<VSettingVarByteArray*> strings, bool ignoreCase);
    bool ApplyConstraint() override;

private:
    bool Settle(size_t l);

    std::vector<VSettingVarByteArray*> Strings;
    bool IgnoreCase;
    std::vector<bool> Settled;
    std::vector<bool> Edited;
};

// Warns (once per refresh cycle) when another changed string of the list
// holds the same bytes as the guarded one; changes nothing.
class VSVBA_ConstraintDifValsWarn : public VSVBA_Constraint {
public:
    VSVBA_ConstraintDifValsWarn(VSettingVarByteArray* value, std::vector<VSettingVarByteArray*> strings,
                                std::string section, std::string key)
        : VSVBA_Constraint(value), Strings(std::move(strings)), Section(std::move(section)), Key(std::move(key)) {}
    bool ApplyConstraint() override;

private:
    std::vector<VSettingVarByteArray*> Strings;
    std::string Section;
    std::string Key;
};

}  // namespace qv
