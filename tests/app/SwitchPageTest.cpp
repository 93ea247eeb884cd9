#include "Controls.h"
#include "MiniSave.h"
#include "SwitchPage.h"
#include "TMainF.h"
#include "TSnapF.h"
#include "TestUiHost.h"
#include "WindowFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// The window with the Switch page shown, on a MiniSave holding these switch bytes.
struct SwitchWindow : WindowFixture {
    explicit SwitchWindow(const std::string& switches)
        : WindowFixture("[Switches]\r\n2=Door OPEN\r\n12=Key found\r\n0007=never shown\r\n", 2)
    {
        open(switches);
        p = w->SwitchSheet;
    }
    void open(const std::string& switches)
    {
        MiniSaveOptions save;
        save.switches = switches;
        openSave(MakeMiniSave(save).data);
    }
    QString caption(int row) const { return p->SwitchList->topLevelItem(row)->text(0); }
    qint64 picture(int row) const { return p->SwitchList->topLevelItem(row)->icon(0).cacheKey(); }
    qint64 image(SwitchValue v) const { return w->SwitchStateImages()[static_cast<size_t>(v)].cacheKey(); }
    char byte(int row)
    {
        SaveDocument& doc = w->document();
        doc.ReadFixnum(doc.Slot(PosSwitches));
        return static_cast<char>(doc.Image().bytes()[static_cast<size_t>(doc.Image().cursor() + row)]);
    }

    SwitchPage* p = nullptr;
};

std::string Switches(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += "0TF"[i % 3];
    return s;
}

} // namespace

class SwitchPageTest : public QObject {
    Q_OBJECT
private slots:
    void fillShowsEverySwitch();
    void settingValues();
    void gotoAndFind();
    void reopenKeepsTheInputs();
    void emptyArray();
    void snapshots();
};

void SwitchPageTest::fillShowsEverySwitch()
{
    SwitchWindow win("0TF");
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(win.p->SwitchList->topLevelItemCount(), 3);
    QCOMPARE(win.caption(0), QStringLiteral("#0001"));
    QCOMPARE(win.caption(1), QStringLiteral("#0002 - Door OPEN"));
    QCOMPARE(win.picture(0), win.image(SwitchValue::None));
    QCOMPARE(win.picture(1), win.image(SwitchValue::True));
    QCOMPARE(win.picture(2), win.image(SwitchValue::False));
    QCOMPARE(win.p->GotoEdit->text(), QStringLiteral("1"));
    QVERIFY(win.p->SwGoto->isEnabled());
    QVERIFY(!win.p->SwFind->isEnabled());
    QVERIFY(win.p->SwSnap->isEnabled());
    QCOMPARE(win.p->SwitchList->selectedRow(), 0);
    QVERIFY(!win.w->uiLocked());
}

void SwitchPageTest::settingValues()
{
    SwitchWindow win("0TF");
    SwitchPage* p = win.p;
    const std::vector<uint8_t> before(win.w->document().Image().bytes().begin(), win.w->document().Image().bytes().end());
    p->SwitchList->selectRow(2);
    win.w->MnTrue->trigger();
    QCOMPARE(win.byte(2), 'T');
    QCOMPARE(win.picture(2), win.image(SwitchValue::True));
    // Space cycles True -> None
    QTest::keyClick(p->SwitchList, Qt::Key_Space);
    QCOMPARE(win.byte(2), '0');
    // a double click on a row showing None sets False
    const QRect rect = p->SwitchList->visualItemRect(p->SwitchList->topLevelItem(0));
    QTest::mouseDClick(p->SwitchList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(win.byte(0), 'F');
    // nothing else in the image changed: rows 1 and 3 are the only bytes that differ
    std::vector<uint8_t> after(win.w->document().Image().bytes().begin(), win.w->document().Image().bytes().end());
    QCOMPARE(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += after[i] != before[i];
    QCOMPARE(differing, 2);
    // a double click below the last row does nothing
    QTest::mouseDClick(p->SwitchList->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 250));
    QCOMPARE(win.byte(0), 'F');
    QCOMPARE(win.byte(1), 'T');
}

void SwitchPageTest::gotoAndFind()
{
    SwitchWindow win(Switches(120));
    SwitchPage* p = win.p;
    p->GotoEdit->setText(QStringLiteral("500"));
    QCOMPARE(p->GotoEdit->text(), QStringLiteral("120"));
    p->GotoEdit->setText(QStringLiteral("0"));
    QCOMPARE(p->GotoEdit->text(), QStringLiteral("1"));
    QTest::keyClick(p->GotoEdit, Qt::Key_Down);
    QCOMPARE(p->GotoEdit->text(), QStringLiteral("1"));
    p->GotoEdit->setText(QStringLiteral("119"));
    QTest::keyClick(p->GotoEdit, Qt::Key_Up);
    QTest::keyClick(p->GotoEdit, Qt::Key_Up);
    QCOMPARE(p->GotoEdit->text(), QStringLiteral("120"));
    QTest::keyClick(p->GotoEdit, Qt::Key_Return);
    QCOMPARE(p->SwitchList->selectedRow(), 119);

    p->FindEdit->setText(QStringLiteral("door"));
    QVERIFY(p->SwFind->isEnabled());
    p->SwFind->click();
    QCOMPARE(p->SwitchList->selectedRow(), 1);
    QVERIFY(p->SwNext->isEnabled());
    p->SwNext->click();
    QCOMPARE(p->SwitchList->selectedRow(), 1);
    QVERIFY(!p->SwNext->isEnabled());
    p->FindEdit->setText(QStringLiteral("#0012"));
    QTest::keyClick(p->FindEdit, Qt::Key_Return);
    QCOMPARE(p->SwitchList->selectedRow(), 11);
    p->FindEdit->setText(QStringLiteral("#000"));
    p->SwFind->click();
    for (int i = 0; i < 8; ++i)
        p->SwNext->click();
    QCOMPARE(p->SwitchList->selectedRow(), 8);
}

void SwitchPageTest::reopenKeepsTheInputs()
{
    SwitchWindow win(Switches(300));
    SwitchPage* p = win.p;
    p->SwitchList->selectRow(249);
    p->FindEdit->setText(QStringLiteral("key"));
    p->GotoEdit->setText(QStringLiteral("77"));
    QTest::keyClick(p->SwitchList, Qt::Key_F5);
    QCOMPARE(p->SwitchList->selectedRow(), 249);
    QCOMPARE(p->FindEdit->text(), QStringLiteral("key"));
    QCOMPARE(p->GotoEdit->text(), QStringLiteral("77"));
    // a remembered row beyond a shorter array selects the first
    win.open(Switches(10));
    QCOMPARE(p->SwitchList->topLevelItemCount(), 10);
    QCOMPARE(p->SwitchList->selectedRow(), 0);
    QCOMPARE(p->GotoEdit->text(), QStringLiteral("10"));
}

void SwitchPageTest::emptyArray()
{
    SwitchWindow win("");
    SwitchPage* p = win.p;
    QCOMPARE(p->SwitchList->topLevelItemCount(), 0);
    for (QWidget* c : std::initializer_list<QWidget*>{p->GotoEdit, p->FindEdit, p->SwSnap, p->SwGoto, p->SwFind, p->SwNext})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(!win.w->uiLocked());
}

void SwitchPageTest::snapshots()
{
    SwitchWindow win(Switches(100));
    SwitchPage* p = win.p;
    TMainF& w = *win.w;
    QTest::keyClick(p->SwitchList, Qt::Key_F9); // no snapshot: nothing
    QVERIFY(win.host.messages.isEmpty());
    QTest::keyClick(p->SwitchList, Qt::Key_F8);
    QVERIFY(w.MnSnapChange->isEnabled());
    QCOMPARE(p->SwCount(), 100u);

    QTest::keyClick(p->SwitchList, Qt::Key_F9);
    QCOMPARE(win.host.messages, QStringList{QStringLiteral("Nothing has changed... ")});
    QVERIFY(!w.SnapWindow->isVisible());

    p->SwitchList->selectRow(1); // True
    w.MnFalse->trigger();
    QTest::keyClick(p->SwitchList, Qt::Key_F9);
    QVERIFY(w.SnapWindow->isVisible());
    ReportList* changes = w.SnapWindow->ChangeList;
    QCOMPARE(changes->topLevelItemCount(), 1);
    QCOMPARE(changes->topLevelItem(0)->text(0), QStringLiteral("#0002"));
    QCOMPARE(changes->topLevelItem(0)->icon(0).cacheKey(), win.image(SwitchValue::True));
    p->SwitchList->selectRow(50);
    changes->selectRow(0);
    QCOMPARE(p->SwitchList->selectedRow(), 1);
    // the snapshot window may have taken the activation; keys go to the active window
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(p->SwitchList, Qt::Key_Escape);
    QVERIFY(!w.SnapWindow->isVisible());

    // a reopened save with more switches: the new ones are listed, compared by position
    win.open(Switches(103));
    QVERIFY(w.MnSnapChange->isEnabled());
    QTest::keyClick(p->SwitchList, Qt::Key_F9);
    // the file still holds #0002 as it was when the snapshot was taken
    QCOMPARE(changes->topLevelItemCount(), 3);
    QCOMPARE(changes->topLevelItem(0)->text(0), QStringLiteral("#0101"));
    QCOMPARE(changes->topLevelItem(2)->text(0), QStringLiteral("#0103"));
    // the Party page hides the window; coming back does not show it again
    w.SelectPage->setCurrentIndex(0);
    QVERIFY(!w.SnapWindow->isVisible());
    w.SelectPage->setCurrentIndex(2);
    QVERIFY(!w.SnapWindow->isVisible());
    // the close box hides it
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(p->SwitchList, Qt::Key_F9);
    QVERIFY(w.SnapWindow->isVisible());
    w.SnapWindow->close();
    QVERIFY(!w.SnapWindow->isVisible());
    // delete
    w.MnSnapDelete->trigger();
    QCOMPARE(p->SwCount(), 0u);
    QVERIFY(!w.MnSnapChange->isEnabled());
}

QTEST_MAIN(SwitchPageTest)
#include "SwitchPageTest.moc"
