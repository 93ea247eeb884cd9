#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeView>

#include <functional>
#include <string>

class QPushButton;

namespace quarlo {

// A picture that reports double clicks.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The item data role that holds the row, id or index a list line stands for.
inline constexpr int RowRole = Qt::UserRole + 1;

// A report-style view over a table model: whole rows, no editing, one selection. Column
// widths are designed for a 13 px font and scaled to the view's font; the first column takes
// what a grown view gains.
class ReportView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    // Call once the model is set.
    void setColumnWidths(const QList<int>& widths);
    int rowCount() const { return model() ? model()->rowCount() : 0; }
    // The text a cell shows; empty outside the rows.
    QString textAt(int row, int column = 0) const;
    int selectedRow() const;
    void selectRow(int row);
    // Takes the keyboard focus when it can (enabled and shown).
    void focusIfPossible();

signals:
    void keyPressed(QKeyEvent* event, bool* swallow);
    void keyReleased(QKeyEvent* event);
    void mouseDoubleClicked(QMouseEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyWidths();
    QList<int> widths_;
};

// An edit box that tells about key releases (Enter presses the box's button).
class KeyEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// A length designed for a 13 px font, in the widget's own font.
int designedPixels(const QWidget* widget, int pixels);
// A number box as wide as `digits` digits and its frame, however wide its row, also after the
// user changes the font.
void fitDigits(QLineEdit* box, int digits);
// Runs `refit` whenever the widget's font or style changes: sizes taken from a font follow it.
void refitOnFontChange(QWidget* widget, std::function<void()> refit);

// A status bar that shortens a message too long for it with an ellipsis instead of cutting it
// through a letter; currentMessage() stays whole and the full text is the bar's tooltip.
class StatusBar : public QStatusBar {
    Q_OBJECT
    Q_PROPERTY(QString shownMessage READ shownMessage)
public:
    explicit StatusBar(QWidget* parent = nullptr);
    // The message as drawn at the bar's present width.
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect messageRect() const;
};

// The Go to box of a numbered list (switches, variables), where the number is the row: Up and
// Down step it within the list.
void stepGotoBox(KeyEdit* box, const QKeyEvent* event, int rowCount);
// Keeps what was typed in the Go to box to digits within the list, and its button usable only
// with a number; a cleared box stays empty, so that what is typed next replaces it.
void cleanGotoBox(KeyEdit* box, QPushButton* button, int rowCount);
// Selects the row the Go to box names.
void goToTypedRow(const KeyEdit* box, ReportView* view);
// The first row from `first` on whose first column holds text, case ignored; -1 when none.
int findRowWithText(const ReportView* view, const QString& text, int first);

// A number as the user's locale writes it, for the status bar.
QString formatNumber(int64_t value);

// A settings name (raw bytes) as the window shows it.
QString displayName(const std::string& raw);

// Builds a child, names it and gives it the accessible name that says what it is for (empty:
// a caption or a button's text names it).
template <typename W, typename... Args>
W* makeControl(QWidget* parent, const char* name, const QString& accessibleName, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace quarlo
