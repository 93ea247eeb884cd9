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
class ReportView;
class SkillModel;
class StatisticsModel;

// The Player page: the chosen actor's name line, equipment, statistics and skills; the first
// actor the save stores is chosen when it opens.
class PlayerPage : public QWidget {
    Q_OBJECT
public:
    PlayerPage(PageHost& host, QWidget* parent = nullptr);

    void fill();
    void reset(bool loaded);
    // The five equipment boxes as a settings load leaves them: the empty entry, then names.
    // The names alone cannot tell two ids apart, so the boxes are built from the settings
    // with each entry's id; the argument is not used.
    void setEquipmentBoxes();
    // The captions the index found for the generation of the open save.
    void setStatCaptions(const std::array<std::string, 10>& captions);

    ActorEditor& editor() { return editor_; }
    void changeClicked(QObject* sender);
    // Change (write) or Discard the statistics set but not written, as their buttons do.
    void settlePending(bool write);
    // A number typed into the value box but not yet entered is taken as entered.
    void commitTyped();

signals:
    // The statistics set but not written changed.
    void pendingChanged();

public:
    void addSkill();
    // Shows the actor with this id, as choosing it in the actor box does; false when the save
    // has no such actor.
    bool showActor(int64_t id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSkillsEnd(const QString& text);
    QFrame* nameFrame_;
    QLabel* nameLabel_;
    QLabel* skillsEndLabel_; // why the skills stop short of the array, when they do
    std::array<QLabel*, 5> equipmentLabels_;       // LabelA .. LabelE
    std::array<QComboBox*, 5> equipmentBoxes_;      // BoxWeapon, BoxArmor1 .. BoxArmor4
    ReportView* skillList_;
    SkillModel* skillModel_;
    QLabel* skillLabel_;
    QComboBox* skillBox_;
    QPushButton* skillAddButton_;
    QLabel* actorLabel_;
    QComboBox* actorBox_;
    ReportView* statisticsList_;
    StatisticsModel* statisticsModel_;
    QSlider* adjustBar_;
    QSpinBox* adjustEdit_; // the bar's value, typed
    QPushButton* discardButton_;
    QPushButton* changeButton_;

    void rowSelected();
    // The actor box from the save's actors, the one shown chosen.
    void showActors();
    void actorChosen(int which);
    // Range and position of the bar for the row's pending value, without counting as a move;
    // true when the value had to be moved into the range.
    bool placeBar(int row);
    void enableBar(bool enabled);
    void adjustBarMoved();
    void equipmentChosen(int slot, int entry);
    void showEquipmentBoxes(bool fromEditor);
    void showValues();
    void fitStatistics();
    void arrowKey(QKeyEvent* event);
    bool loaded() const;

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
