#pragma once

#include "ActorEditor.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace quarlo {

class PageHost;
class ReportList;

// The Player page: the first actor's name line, equipment, statistics and skills.
class PlayerPage : public QWidget {
    Q_OBJECT
public:
    PlayerPage(PageHost& host, QWidget* parent = nullptr);

    void FillPlayerPage();
    void ResetPage(bool loaded);
    // The five equipment boxes as a settings load leaves them: the empty entry, then names.
    // The names alone cannot tell two ids apart, so the boxes are built from the settings
    // with each entry's id; the argument is not used.
    void SetEquipmentBoxes();
    // The captions the index found for the generation of the open save.
    void SetStatCaptions(const std::array<std::string, 10>& captions);

    QFrame* NameBevel;
    QLabel* NameLabel;
    std::array<QLabel*, 5> EquipLabels;       // LabelA .. LabelE
    std::array<QComboBox*, 5> EquipBoxes;      // BoxWeapon, BoxArmor1 .. BoxArmor4
    ReportList* SkillList;
    QComboBox* SkillBox;
    QPushButton* SkillAdd;
    ReportList* ActorList;
    QSlider* AdjustBar;
    QSpinBox* AdjustEdit; // the bar's value, typed
    QPushButton* Discard;
    QPushButton* Change;

    ActorEditor& editor() { return editor_; }
    void ChangeClick(QObject* sender);
    void SkillAddClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AnyListSelectItem();
    // Range and position of the bar for the row's pending value, without counting as a move;
    // true when the value had to be moved into the range.
    bool PlaceBar(int row);
    void EnableBar(bool enabled);
    void AdjustBarChange();
    void AnyEquipBoxChange(int slot, int entry);
    void ShowEquipmentBoxes(bool fromEditor);
    void ShowValues();
    void ArrowKey(QKeyEvent* event);
    bool Loaded() const;

    PageHost& host_;
    ActorEditor editor_;
    // A held key comes as release/press pairs on X: a release takes effect only when no press
    // follows it within HeldKeyGap milliseconds.
    static constexpr int HeldKeyGap = 40;
    QTimer* releaseTimer_;
    bool releasePending_ = false;
    quint64 releaseTime_ = 0;
};

} // namespace quarlo
