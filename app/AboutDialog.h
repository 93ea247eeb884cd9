#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

namespace quarlo {

// The text of the About box, also the hint of the Party page's picture.
QString aboutText();

// The About box: the picture with the icon, the text below it, and "ok".
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const QImage& picture, const QPixmap& icon, QWidget* owner);

};

} // namespace quarlo
