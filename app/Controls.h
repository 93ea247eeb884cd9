#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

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

// A report-style list: whole rows, no editing, one selection, fixed columns.
class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);
    // Column widths; a zero width hides the column (positions kept with a row).
    void setColumns(const QStringList& captions, const QList<int>& widths, bool showHeader);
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

// The size the pages are drawn at: the smallest they get, the window's designed size.
inline constexpr QSize PageDesignedSize{555, 336};

// The Go to box of a numbered list (switches, variables), where the number is the row: Up and
// Down step it within the list.
void stepGotoBox(KeyEdit* box, const QKeyEvent* event, int rowCount);
// Keeps what was typed in the Go to box to digits within the list, and its button usable only
// with a number; a cleared box stays empty, so that what is typed next replaces it.
void cleanGotoBox(KeyEdit* box, QPushButton* button, int rowCount);
// Selects the row the Go to box names.
void goToTypedRow(const KeyEdit* box, ReportList* list);
// The first row from `first` on whose first column holds text, case ignored; -1 when none.
int findRowWithText(const ReportList* list, const QString& text, int first);

// A number as the user's locale writes it, for the status bar.
QString formatNumber(int64_t value);

// A settings name (raw bytes) as the window shows it.
QString displayName(const std::string& raw);

// Builds a child at its designed rectangle and gives it its name.
template <typename W, typename... Args>
W* placeControl(QWidget* parent, const char* name, int x, int y, int w, int h, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace quarlo
