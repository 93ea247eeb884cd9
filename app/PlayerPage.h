#pragma once

#include "ActorEditor.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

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
    void SetEquipmentBoxes(const std::array<std::vector<std::string>, 5>& boxes);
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
    QPushButton* Discard;
    QPushButton* Change;

    ActorEditor& editor() { return editor_; }
    void ChangeClick(QObject* sender);
    void SkillAddClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AnyListSelectItem();
    void AdjustBarChange();
    void AnyEquipBoxChange(int slot, int entry);
    void ShowValues();
    bool Loaded() const;

    PageHost& host_;
    ActorEditor editor_;
};

} // namespace quarlo
