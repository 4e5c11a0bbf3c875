#include "QtGTestPrinters.h"

#include "platform/OutsideText.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace orvik::platform;

namespace {

// `text` drawn as a label draws it.
QImage drawn(const QString& text)
{
    QImage image(240, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

TEST(OutsideTextTest, NamesAreDrawnAsTheyAreWritten)
{
    const struct {
        const char* name;
        QString read;
        QString shown;
    } cases[] = {
        {"a right-to-left override would turn the ending around", QStringLiteral("report\u202Efdp.exe"),
         QStringLiteral("reportfdp.exe")},
        {"every embedding, override and isolate and their ends",
         QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j"),
         QStringLiteral("abcdefghij")},
        {"an override left open would take what follows the name along", QStringLiteral("\u202Ename"),
         QStringLiteral("name")},
        {"right-to-left letters and the marks stay",
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u200F \u200Etext"),
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u200F \u200Etext")},
        {"a plain name", QStringLiteral("Files"), QStringLiteral("Files")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withoutBidiControls(c.read), c.shown);
        EXPECT_EQ(boundedText(c.read), c.shown);
        EXPECT_EQ(boundedText(c.read.toUtf8()), c.shown);
        EXPECT_EQ(isolatedText(c.read), QChar(0x2068) + c.shown + QChar(0x2069));
    }
    // What the reader sees: with the override, the name's ending is drawn turned around; without
    // it, the name is drawn as it is written.
    const QString read = QStringLiteral("report\u202Efdp.exe");
    EXPECT_NE(drawn(read), drawn(QStringLiteral("reportfdp.exe")));
    EXPECT_EQ(drawn(boundedText(read)), drawn(QStringLiteral("reportfdp.exe")));
}

TEST(OutsideTextTest, ControlsDoNotCountAgainstTheBound)
{
    QString text;
    for (int i = 0; i < int(outsideTextLimit); ++i)
        text += QStringLiteral("\u202Ea");
    const QString bounded = boundedText(text);
    EXPECT_EQ(bounded, QString(outsideTextLimit, u'a'));
}

} // namespace
