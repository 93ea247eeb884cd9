// Checks a .ts file of Qt Linguist: every current message translated, with the placeholders
// and the mnemonic of its source. QUARLO_TS_FILE names the file (the check run by ctest gives
// a copy brought up to date with the sources by lupdate); the committed Japanese one otherwise.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TsMessage {
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "vanished" or "obsolete"
};

std::vector<TsMessage> readTs(const QString& path, QString* error)
{
    std::vector<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message"))
                messages.push_back(m);
            continue;
        }
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            m = TsMessage{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            m.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            m.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

QString tsPath()
{
    if (const char* path = std::getenv("QUARLO_TS_FILE"); path && *path)
        return QString::fromLocal8Bit(path);
    return QStringLiteral(QUARLO_SOURCE_DIR "/translations/quarlo_ja.ts");
}

// The placeholders a text uses, "%1 %2" (each once, in order).
std::string placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%[1-9]"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.removeDuplicates();
    found.sort();
    return found.join(u' ').toStdString();
}

// A mnemonic is an & before a letter or digit; "&&" is a plain ampersand.
int mnemonics(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (text[i + 1].isLetterOrNumber())
            ++n;
    }
    return n;
}

std::string where(const TsMessage& m)
{
    return (m.context + QStringLiteral(": \"") + m.source + QStringLiteral("\"")).toStdString();
}

class TranslationFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        messages_ = readTs(tsPath(), &error);
        ASSERT_TRUE(error.isEmpty()) << tsPath().toStdString() << ": " << error.toStdString();
        ASSERT_FALSE(messages_.empty()) << tsPath().toStdString();
    }
    std::vector<TsMessage> messages_;
};

TEST_F(TranslationFile, EveryCurrentMessageIsTranslated)
{
    for (const TsMessage& m : messages_) {
        if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete"))
            continue;
        EXPECT_NE(m.type.toStdString(), "unfinished") << where(m);
        EXPECT_FALSE(m.translation.trimmed().isEmpty()) << where(m);
    }
}

// Kept entries too: they come back when the text is in the sources again.
TEST_F(TranslationFile, PlaceholdersAndMnemonicsAreKept)
{
    for (const TsMessage& m : messages_) {
        if (m.translation.isEmpty())
            continue;
        EXPECT_EQ(placeholders(m.translation), placeholders(m.source)) << where(m) << " -> " << m.translation.toStdString();
        EXPECT_EQ(mnemonics(m.translation), mnemonics(m.source)) << where(m) << " -> " << m.translation.toStdString();
    }
}

TEST_F(TranslationFile, NoSourceIsListedTwiceInAContext)
{
    QSet<QString> seen;
    for (const TsMessage& m : messages_) {
        const QString key = m.context + QChar(0) + m.source;
        EXPECT_FALSE(seen.contains(key)) << where(m);
        seen << key;
    }
}

} // namespace
