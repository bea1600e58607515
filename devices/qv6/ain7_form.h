// The window of one multi-level analogue input, without Qt: its logic
// against the control interfaces, the window supplying the controls by name.
// First page: the kind, the decimals, the postfix and the linearisation
// table; second page: the states and the transitions between them (level,
// hysteresis, delays, action lists).
//
// The window is not modal and has no Cancel: edits go straight into the
// input's settings and the shared tables, and the settings graph is asked
// to commit when the window leaves the input.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/color.h"
#include "devices/qv6/ain7.h"
#include "settings/controls.h"

namespace qv {

class IMessageBox;

// The controls of the window, by name.
namespace qv7ai {
inline constexpr char kWindowClass[] = "TFormAnaIn7";
inline constexpr char kPageControl1[] = "PageControl1";
inline constexpr char kSheetTypPrep[] = "SheetTypPrep";
inline constexpr char kSheetEvents[] = "SheetEvents";
inline constexpr char kComboAinKind[] = "ComboAinKind";
inline constexpr char kAInTemplPts[] = "AInTemplPts";
inline constexpr char kAInTemplPost[] = "AInTemplPost";
inline constexpr char kVSTLinear[] = "VSTLinear";
inline constexpr char kVSTLevStat[] = "VSTLevStat";
inline constexpr char kEditStateName1[] = "EditStateName1";
inline constexpr char kEditLevel[] = "EditLevel";
inline constexpr char kEditHyst[] = "EditHyst";
inline constexpr std::array<const char*, 3> kEditDelayUp = {"EditDelayUp1", "EditDelayUp2", "EditDelayUp3"};
inline constexpr std::array<const char*, 3> kEditDelayDown = {"EditDelayDown1", "EditDelayDown2",
                                                              "EditDelayDown3"};
inline constexpr char kAInActionUp[] = "AInActionUp";
inline constexpr char kAInActionDown[] = "AInActionDown";
inline constexpr char kSBtnLevelAdd[] = "SBtnLevelAdd";
inline constexpr char kSBtnLevelRem[] = "SBtnLevelRem";
inline constexpr char kSBtnLinearAdd[] = "SBtnLinearAdd";
inline constexpr char kSBtnLinearRem[] = "SBtnLinearRem";
inline constexpr char kLabelPrefixSta[] = "LabelPrefixSta";
inline constexpr char kLabelPostfixSta[] = "LabelPostfixSta";
inline constexpr char kBtnClose[] = "BtnClose";
// Rows of the states tree: 4 states and the 3 transitions between them.
inline constexpr int kMaxLevStatRows = 2 * kAinMaxStates - 1;
// The columns of the linearisation tree.
enum TLinearColumn : int { lcRaw = 0, lcUnit = 1, lcGap = 2, lcUser = 3, lcPostfix = 4, kLinearColumns = 5 };
}  // namespace qv7ai

class TAnaIn7WindowBase : public IAnaIn7Window {
public:
    ~TAnaIn7WindowBase() override;

    // Leaves the input shown (committing the settings graph) and attaches
    // `input`; none hides the window.
    void ShowInput(VOneAnaInput7* input) override;
    VOneAnaInput7* ShownInput() const override { return Input; }
    void ReleaseInput(VOneAnaInput7* input) override;

    // Refill the trees and the controls of the focused row (nothing while
    // the window fills its controls itself).
    void UpdateLevStat();
    void UpdateLinear();

    // The user's edits.
    void EditStateName1Change();
    // Level, hysteresis and the six delay edits.
    void EditLevelChange();
    void SBtnLevelAddClick();
    void SBtnLevelRemClick();
    void SBtnLinearAddClick();
    void SBtnLinearRemClick();
    // The close button and the caption's.
    void FormClose() { ShowInput(nullptr); }

    // What the trees show.
    std::string LevStatText(int row) const;
    TColor LevStatColor(int row) const;
    std::string LinearText(int row, int column) const;
    TColor LinearColor(int row, int column) const;
    bool LinearEditable(int row, int column) const;
    void LinearNewText(int row, int column, const std::string& text);

    int GetBusy() const { return Busy; }
    // The kind the combo shows; -1 for none.
    int ShownKind() const { return KindView; }

protected:
    TAnaIn7WindowBase() = default;

    // The window's controls by name, each a fresh adapter; none for a name
    // the window lacks.
    virtual TControlPtr<ITextControl> Text(const std::string& name) = 0;
    virtual TControlPtr<ITreeControl> Tree(const std::string& name) = 0;
    virtual TControlPtr<IButtonControl> Button(const std::string& name) = 0;
    virtual TControlPtr<IComboControl> Combo(const std::string& name) = 0;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // The window's caption, which names the input shown.
    virtual void SetCaption(const std::string& caption) = 0;
    virtual IMessageBox* Boxes() const = 0;
    // A text of the window's language section; `builtIn` without one.
    virtual std::string WindowText(const std::string& key, std::u32string_view builtIn) const;
    // Takes the controls the window keeps and hooks their events; the
    // window calls it once its controls exist.
    void TakeControls();
    // The window is going: the input is left without a commit.
    void FormDestroy();
    // The window's texts were translated (its lists filled anew): the kind
    // combo takes the input's pictures again.
    void Retranslated();

private:
    class TBusyScope;
    // Lets the input go; with `commit` the settings graph commits first.
    void Leave(bool commit);
    void TablesEdited();
    void KindChanged(int kind);
    void DecimalsChanged(int decimals);
    void PostfixChanged();
    void SetHeader(int column, const std::string& text);
    // The input's number and, when it has one, its name.
    void ShowCaption();
    // The transition's list buttons; -1 gives every binding no button.
    void BindListButtons(int transition);
    void EnableTransition(bool enabled);
    void NoWay();
    int Decimals() const { return DecimalsView; }

    VOneAnaInput7* Input = nullptr;
    int Busy = 0;
    int KindView = -1;
    int DecimalsView = 0;

    TControlPtr<ITreeControl> LevStat, Linear;
    TControlPtr<ITextControl> StateName, Level, Hyst;
    std::array<TControlPtr<ITextControl>, 3> DelayUp, DelayDown;
    TControlPtr<IButtonControl> ActionUp, ActionDown, LevelAdd, LevelRem, LinearAdd, LinearRem, Close;
};

}  // namespace qv
