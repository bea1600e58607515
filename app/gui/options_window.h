// The options window: the user level, the terminal switch, the read-check
// and checksum switches, the language, and the list of remote stations.
// Other parts read its controls while the program runs; the window is the
// only place those values live. Every change takes effect at once; leaving
// the window any way but OK undoes what changed since it was shown.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/station_store.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

class IMessageBox;
class IPluggedMemoryMap;
class ITextSource;
class VOrvAppInfo;
class VOrvLanguageGui;
class VOrvTerminal;

// A titled group of radio buttons, one an item; the form translation sees
// its items and chosen index as properties. A change of the index, by the
// user or by the program, is reported by Clicked.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE SetItems)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    // Keeps the chosen index when it is still an item.
    void SetItems(const QStringList& items);
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);

signals:
    void Clicked();

private:
    QStringList items_;
    int index_ = -1;
    QButtonGroup* buttons_;
};

// What the window is made with.
struct TOptionsServices {
    VOrvAppInfo& Info;          // the settings: stations, default password and code
    IStationSecrets& Secrets;   // where the stations' passwords are kept
    IMessageBox& Boxes;
    const ITextSource& Texts;
};

class TFormOptions : public QDialog, public IOptionsView {
    Q_OBJECT

public:
    explicit TFormOptions(TOptionsServices services, QWidget* parent = nullptr);
    ~TFormOptions() override;

    // The language component whose chooser is ComboLanguage and whose
    // language the window switches back when it is left without OK (none:
    // no chooser).
    void SetLanguage(VOrvLanguageGui* language);
    // The plugged device module, whose frame follows a new level at once
    // (the controller's GetActiveMap).
    void SetActiveMapSource(std::function<IPluggedMemoryMap*()> source) { activeMap_ = std::move(source); }
    // The terminal window the level and the terminal switch show or hide.
    void SetTerminal(VOrvTerminal* terminal);

    // ---- IConfigOptions
    bool ReadCheckOption() const override;
    int UserLevel() const override;
    bool SpoilCrcOption() const override;
    bool WriteFullOption() const override;
    std::string DefaultUserCode() const override;
    // ---- IOptionsView
    std::string PhoneNumber() const override;
    std::string Password() const override;
    bool ShowModal(TFocus focus) override;

    // Fills the list from the settings and the secret store; the first
    // station focused.
    void LoadStations();
    // False when something could not be kept.
    bool SaveStations();
    const std::vector<TStationEntry>& Stations() const { return stations_; }

    // The level rules: what the level and the terminal switch show, the
    // plugged module's view and the terminal. The main window runs them once
    // the program runs.
    void RGroupLevelsClick();

    // The controls, by the names the translation and the settings know.
    QLabel* LabelLanguage;
    QComboBox* ComboLanguage;
    TRadioGroup* RGroupExpLevel;
    TRadioGroup* RGroupTerminal;
    QCheckBox* CheckCheckEEREAD;
    QCheckBox* CheckSpoilCRC;
    QCheckBox* CheckWriteFull;  // never visible
    TRadioGroup* RGroupProtocol;  // never visible; stored and restored only
    QGroupBox* GroupBox1;
    QListWidget* VSTStations;
    QPushButton* BtnViaAdd;
    QPushButton* BtnViaRem;
    QLineEdit* EditStationName;
    QComboBox* ComboVia;
    QLabel* LabelPhoneNumber;
    QLineEdit* EditPhoneNumber;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    // Accepted (OK) keeps what changed; any other result gives it back.
    void done(int result) override;
    // Laid out before the window system holds the window, the window takes
    // its size limits along when it is made: a platform that cannot take
    // them later (offscreen) is never asked to.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TSnapshot {
        int Terminal = 0;
        int Level = 0;
        bool ReadCheck = true;
        bool SpoilCrc = false;
        std::string Language;
        std::vector<TStationEntry> Stations;
    };

    void BuildControls();
    TSnapshot Take() const;
    void SetRowCount();
    void FocusChanged();
    void EntryChanged();
    void NameEdited();
    // The number edit was left: a number that dials shows as it is kept, one
    // that does not stays red and the user hears that the station keeps its
    // number.
    void NumberEdited();
    void AddStation();
    void RemoveStation();
    int FocusedRow() const;

    TOptionsServices services_;
    QPointer<VOrvLanguageGui> language_;
    QPointer<VOrvTerminal> terminal_;
    std::function<IPluggedMemoryMap*()> activeMap_;
    std::vector<TStationEntry> stations_;
    TSnapshot shown_;
    int suppress_ = 0;  // the window itself is filling the edits
    std::string toldNumber_;  // the number typed that the user last heard was not taken
    // The focused station's number when its edit was filled or last left
    // with a number that dials: what the station keeps while the edit holds
    // none.
    std::string numberBefore_;
};

}  // namespace qv
