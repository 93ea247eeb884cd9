#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

namespace quarlo {

// The text of the About box, also the hint of the Party page's picture.
QString AboutText();

// The About box: the background picture, the icon and the text with a shadow, and "ok".
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const QImage& picture, const QPixmap& icon, QWidget* owner);

    // Frame sizes the box plans with: the button sits relative to the outer size.
    static constexpr int FrameWidth = 6;
    static constexpr int FrameHeight = 29;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QPixmap icon_;
};

} // namespace quarlo
