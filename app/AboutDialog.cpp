#include "AboutDialog.h"

#include "Utility.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace quarlo {

QString AboutText()
{
    return QStringLiteral("Quarlo %1\nSave editor for\nRPGXP and RPGVX games\n\n(c) 2026 Quarlo team")
        .arg(QStringLiteral("0.1"));
}

AboutDialog::AboutDialog(const QImage& picture, const QPixmap& icon, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      picture_(picture), icon_(icon)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    if (owner) {
        setWindowIcon(owner->windowIcon());
        setFont(owner->font());
    }
    const int w = std::max(picture_.width(), 280);
    const int h = std::max(picture_.height(), 140);
    setFixedSize(w, h);
    // the button is placed from the outer size, as the box was designed
    const int outerW = w + FrameWidth;
    const int outerH = h + FrameHeight;
    auto* ok = new QPushButton(QStringLiteral("ok"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setGeometry(outerW - 88, outerH - 70, 72, 24);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (owner)
        CentreWindow(this, owner);
}

void AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    painter.setFont(font());
    const QStringList lines = AboutText().split('\n');
    const int lineHeight = fontMetrics().height();
    for (int pass = 0; pass < 2; ++pass) {
        painter.setPen(pass == 0 ? Qt::black : Qt::white);
        const int x = pass == 0 ? 81 : 80;
        int y = pass == 0 ? 25 : 24;
        for (const QString& line : lines) {
            painter.drawText(QRect(x, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, line);
            y += lineHeight;
        }
    }
    painter.drawPixmap(16, 24, 64, 64, icon_);
}

} // namespace quarlo
