/*
 * Builds the About box: a fixed-size dialog with a picture band on top, selectable version text
 * below it and an OK button. The constructor does all the work and takes its wording from
 * aboutText(), which can also be called without a dialog. A small private widget paints the icon
 * over the picture. That widget and the band around it are both filled with the colour of the
 * picture's top left pixel, so they join without a seam.
 */
#include "AboutDialog.h"

#include "Utility.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quarlo {

QString aboutText()
{
    return QCoreApplication::translate("AboutDialog", "Quarlo %1\nSave editor for\nRPGXP and RPGVX games\n\n(c) 2026 Quarlo team")
        .arg(QString::fromLatin1(QuarloVersion));
}

namespace {

// The picture with the program's icon on it; the text goes below it, where no font size can
// make the two overlap.
class AboutPicture : public QWidget {
public:
    AboutPicture(const QImage& picture, const QPixmap& icon, QWidget* parent)
        : QWidget(parent), picture_(picture), icon_(icon)
    {
        setObjectName(QStringLiteral("AboutPicture"));
        // A null picture has width and height 0; the minimum of 280 by 140 still leaves room for
        // the icon, which ends at 80 across and 88 down.
        setFixedSize(std::max(picture_.width(), 280), std::max(picture_.height(), 140));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A null image has no pixel at (0, 0) to read, so it is tested first and black used
        // instead.
        painter.fillRect(rect(), picture_.isNull() ? QColor(Qt::black) : picture_.pixelColor(0, 0));
        painter.drawImage(0, 0, picture_);
        painter.drawPixmap(16, 24, 64, 64, icon_);
    }

private:
    QImage picture_;
    QPixmap icon_;
};

} // namespace

AboutDialog::AboutDialog(const QImage& picture, const QPixmap& icon, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About..."));
    if (owner)
        setWindowIcon(owner->windowIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    // a text wider than the picture (a large font) widens the box: the picture's background
    // colour goes on to its edge
    auto* band = new QWidget(this);
    QPalette bandColour = band->palette();
    bandColour.setColor(QPalette::Window, picture.isNull() ? QColor(Qt::black) : picture.pixelColor(0, 0));
    band->setPalette(bandColour);
    band->setAutoFillBackground(true);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(new AboutPicture(picture, icon, band));
    bandLayout->addStretch(1);
    layout->addWidget(band);
    auto* text = new QLabel(aboutText(), this);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->setContentsMargins(8, 0, 8, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Holds the dialog at its layout's size hint: the user cannot resize it, yet it still grows
    // when a larger font needs more room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (owner) {
        // The size has to be settled before centring, since a dialog not yet shown has not taken
        // its layout's size.
        adjustSize();
        centreWindow(this, owner);
    }
}

} // namespace quarlo
