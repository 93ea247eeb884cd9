#include "Language.h"
#include "MessageText.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "SaveFileOps.h"
#include "SavePath.h"
#include "TestUiHost.h"
#include "UiHost.h"
#include "WindowFixture.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

using namespace quarlo;
using namespace quarlo::test;

namespace {

const char* const Names = "[Items]\r\n1=\xE3\x83\x9D\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3\r\n" // ポーション
                          "2=\xE3\x82\xA8\xE3\x83\xBC\xE3\x83\x86\xE3\x83\xAB\r\n";                       // エーテル

void shot(QWidget* widget, const QString& name)
{
    QTest::qWait(30); // let pending layouts settle first
    QDir().mkpath(QStringLiteral(QUARLO_SHOT_DIR));
    widget->grab().save(QStringLiteral(QUARLO_SHOT_DIR) + '/' + name + QStringLiteral(".png"));
}

} // namespace

// The window in Japanese, chosen by the setting as a user would.
class JapaneseWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(IsolatedUserSettings, true);
        // before any translation: the window shows the core's English text as quarlo-cli does
        const Error english{ErrorKind::FileSize, Message(msg::IncorrectFileSize) +
                                                     Message(msg::SmallerThanAnySave, {"a%2.rxdata", "3", "8193"})};
        QCOMPARE(messageText(english), QString::fromStdString(english.message));
        QCOMPARE(english.message, std::string("Incorrect file size. \"a%2.rxdata\" holds 3 bytes; the smallest save "
                                              "holds 8193. "));

        QSettings().setValue(QString::fromLatin1(LanguageKey), QStringLiteral("ja"));
        QCOMPARE(chosenLanguage({}), QStringLiteral("ja"));
        // --lang wins over the setting
        QCOMPARE(chosenLanguage(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(chosenLanguage(QStringLiteral("ja-JP")), QStringLiteral("ja"));
        installTranslations(chosenLanguage({}));
    }

    void cleanupTestCase() { QSettings().remove(QString::fromLatin1(LanguageKey)); }

    // Each template translated and its arguments put in, parts in their order; an argument
    // that looks like a placeholder stays as it is.
    void coreMessagesAreShownInJapanese_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("empty.rxdata")
                               << QStringLiteral("「empty.rxdata」：ファイルが空です。"); // the window names the file
        QTest::newRow("too short, two parts") << QByteArray("\x04\x08[", 3) << QStringLiteral("a%2.rxdata")
                                              << QStringLiteral("ファイルサイズが正しくありません。「%1」は 3 バイトです。"
                                                                "最も小さいセーブデータでも 8193 バイトあります。");
        QTest::newRow("not a save") << QByteArray(9000, 'x') << QStringLiteral("text.rxdata")
                                    << QStringLiteral("データが正しくありません。「%1」は Ruby Marshal 4.8 のダンプで"
                                                      "始まっていません。先頭のバイトは 78 78 78 です。");
    }
    void coreMessagesAreShownInJapanese()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        WindowFixture f("", 0);
        const std::filesystem::path path = f.dir.file(name.toStdString());
        writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        f.host.answers << QString::fromStdString(path.string());
        child<QAction>(f.w, "MnOpen")->trigger();
        QCOMPARE(f.host.errors.size(), 1);
        QCOMPARE(f.host.errors.front(), expected.contains(QStringLiteral("%1")) ? expected.arg(QString::fromStdString(path.string())) : expected);
    }

    // What a field holds instead of its value is named in Japanese too, not in English words.
    void whatAFieldHoldsIsJapanese()
    {
        TempDir dir;
        const std::filesystem::path bignum = dir.file("bignum.rxdata");
        std::string said;
        QVERIFY2(rubyRewrite(fixturePath("xp_basic.rxdata"), bignum, "set(find(d, 'Game_Party'), 'gold', 2**40)", &said),
                 said.c_str());
        SaveDocument doc;
        QVERIFY(doc.open(bignum));
        QVERIFY(!doc.hasPageFields());
        QCOMPARE(messageText(doc.pagesProblemMessage()),
                 QStringLiteral("Game_Party の @gold に Bignum が入っているため、このセーブデータはオブジェクトページでしか表示できません。"));
    }

    // Why a damaged save breaks off is told in Japanese as well.
    void damageReasonsAreJapanese()
    {
        TempDir dir;
        const std::vector<uint8_t> whole = readFile(fixturePath("xp_basic.rxdata"));
        QVERIFY(whole.size() > 9000);
        const std::filesystem::path cut = dir.file("cut.rxdata");
        writeFile(cut, std::vector<uint8_t>(whole.begin(), whole.end() - 100));
        SaveDocument doc;
        QVERIFY(doc.open(cut));
        QVERIFY(doc.damage());
        const QString text = messageText(doc.damageMessage());
        QVERIFY2(text.contains(QStringLiteral("（データが途中で終わっています）")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("ends early")), qPrintable(text));
    }

    // Where a path typed in Go to stops, and what it needs there, in Japanese.
    void pathErrorsAreJapanese()
    {
        const Result<SavePath> parsed = parseSavePath("Game_Party.gold");
        QVERIFY(!parsed);
        QCOMPARE(messageText(parsed.error()),
                 QStringLiteral("「Game_Party.gold」はパスではありません: 12 文字目には"
                                " ドットの後に @ とインスタンス変数の名前 が必要です。"));
    }

    // The file dialogs' filters, which the core names, in the window's language.
    void fileFiltersAreJapanese()
    {
        QCOMPARE(qtFilterOf(QString::fromLatin1(AnySaveFilter) + QStringLiteral("|") + QString::fromLatin1(AllFilesFilter)),
                 QStringLiteral("RPGXP/RPGVX データ (*.rxdata *.RXDATA *.rvdata *.RVDATA *.rvdata2 *.RVDATA2);;"
                                "すべてのファイル (*)"));
    }

    // Qt's own texts follow: the standard buttons of every question box.
    void qtsOwnTextsAreJapanese()
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    }

    void languageOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("ja") << QStringList{"--lang", "ja", "--version"} << 0 << QString();
        QTest::newRow("ja_JP") << QStringList{"--lang=ja_JP.UTF-8", "--version"} << 0 << QString();
        QTest::newRow("en") << QStringList{"--lang", "en", "--version"} << 0 << QString();
        QTest::newRow("unknown") << QStringList{"--lang", "xx"} << 2
                                 << QStringLiteral("quarlo: no translation for the language \"xx\"; there are: en, ja.\n"
                                                   "Try \"quarlo --help\".\n");
        QTest::newRow("empty") << QStringList{"--lang="} << 2
                               << QStringLiteral("quarlo: no translation for the language \"\"; there are: en, ja.\n"
                                                 "Try \"quarlo --help\".\n");
    }
    // Read before any window exists: a wrong code is refused without a display.
    void languageOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QProcess quarlo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        quarlo.setProcessEnvironment(env);
        quarlo.start(QStringLiteral(QUARLO_APP_BINARY), arguments);
        QVERIFY(quarlo.waitForFinished(20000));
        QCOMPARE(quarlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quarlo.exitCode(), exitCode);
        QCOMPARE(QString::fromLocal8Bit(quarlo.readAllStandardError()), error);
    }

    // A question as the window asks it, shown without exec (no modal loop): Quarlo's text and
    // Qt's buttons in one language.
    void questionBoxShot()
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quarlo"),
                        messageText(Error{ErrorKind::FileChanged, Message(msg::ChangedSinceOpened, {"/home/user/Game/Save1.rxdata"})}),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.button(QMessageBox::Discard)->text(), QStringLiteral("変更を破棄"));
        shot(&box, QStringLiteral("ja_question"));
    }

    // Every page of a save in Japanese, for a person to look at.
    void screenshots()
    {
        WindowFixture f(Names, 0);
        f.openSave(makeMiniSave({}).data);
        QVERIFY(f.host.errors.isEmpty());
        auto* pages = child<QTabWidget>(f.w, "SelectPage");
        const char* const shots[] = {"ja_party", "ja_player", "ja_switch", "ja_variables", "ja_objects"};
        for (int i = 0; i < pages->count() && i < 5; ++i) {
            pages->setCurrentIndex(i);
            f.w->statusBar()->showMessage(messageText(Error{ErrorKind::Refused, tooLarge(1073741824)}));
            shot(f.w.get(), QString::fromLatin1(shots[i]));
        }
    }
};

QTEST_MAIN(JapaneseWindowTest)
#include "JapaneseWindowTest.moc"
