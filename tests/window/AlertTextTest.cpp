// What the window says when it refuses something: alerts wide enough for a path, long paths
// shortened in the middle, and number fields that say what they take.
#include "WindowTestSupport.h"
#include "support/WindowParts.h"

#include "window/MessageBoxAlertPresenter.h"
#include "window/SettingsControls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

namespace sorvane::test {
namespace {

TEST(AlertText, LongPathsAreShortenedInTheMiddleAndTheRestStays) {
    const QFontMetrics metrics(QApplication::font());
    // For 1280 the width must hold an ordinary path, yet stay within half of it.
    const int width = MessageBoxAlertPresenter::textWidth(metrics, 1280);
    EXPECT_GE(width,
              metrics.horizontalAdvance(QStringLiteral("/home/user/simulations/pump.sorvane")));
    EXPECT_LE(width, 640);
    // Each of the forty letters becomes "deep/", which makes 200 characters of folders between the
    // two ends that must survive.
    const QString deep = QStringLiteral("/home/user/") + QString(40, 'd').replace("d", "deep/") +
                         QStringLiteral("pump-day.svg");
    struct Case {
        const char* name;
        QString text;
        bool shortened;
    };
    const Case cases[] = {
        {"a usual path", "Could not write /home/user/pump-day.svg: No space left on device.",
         false},
        {"a deep path", "Could not write " + deep + ": No space left on device.", true},
        {"a deep path in quotes",
         QString::fromUtf8("The model “") + deep + QString::fromUtf8("” is gone."), true},
        {"no path", "The simulation run failed.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shortened = false;
        const QString fitted =
            MessageBoxAlertPresenter::fitPaths(c.text, metrics, width, &shortened);
        EXPECT_EQ(shortened, c.shortened);
        // Text that fits, or that holds no path, must come back unchanged.
        if (!c.shortened) {
            EXPECT_EQ(fitted, c.text);
            continue;
        }
        // Both ends of the path stay, with what is around it.
        EXPECT_TRUE(fitted.contains(QStringLiteral("/home/user/"))) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(QStringLiteral("pump-day.svg"))) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(QChar(0x2026))) << fitted.toStdString();
        // The section from 1 on is what follows the file name, such as ": No space left on
        // device.", so the words after the path are checked to the last character.
        EXPECT_TRUE(fitted.endsWith(c.text.section(QStringLiteral("pump-day.svg"), 1)));
        // A path holds no spaces here, so it stays one word. The quote or colon that clings to it
        // is allowed for on top of the width.
        for (const QString& word : fitted.split(QLatin1Char(' ')))
            EXPECT_LE(metrics.horizontalAdvance(word), width + metrics.horizontalAdvance("”: "));
    }
}

// Types a number, then a letter, and checks that the field keeps the number and explains itself in
// a tool tip.
TEST(AlertText, ANumberFieldSaysWhatItTakesWhenAKeyIsRefused) {
    QTemporaryDir dir;
    auto document = savedDocument(dir.path(), QStringLiteral("keys.sorvane"), {}, {}, {});
    document.makeWindow().showWindows();
    auto* steps = windowPart<QLineEdit>(document.window(), "stepsPerDayField");
    ASSERT_TRUE(steps);
    steps->setFocus();
    // With the old text selected, the first key replaces it, so the field reads exactly what is
    // typed.
    steps->selectAll();
    QTest::keyClicks(steps, QStringLiteral("12"));
    QTest::keyClick(steps, Qt::Key_X);
    EXPECT_EQ(steps->text(), QStringLiteral("12")) << "the letter is not taken";
    // QToolTip gives its text only while a tip is showing, so this also checks that the tip came
    // up.
    EXPECT_EQ(QToolTip::text(), SettingsControls::rejectedKeyText(QStringLiteral("Steps per day")));
    // Pins the wording itself; the comparison before it would pass with any text that both sides
    // share.
    EXPECT_EQ(SettingsControls::rejectedKeyText(QStringLiteral("Steps per day")),
              QStringLiteral("Steps per day takes a number, such as 10, 2.5 or 1e3."));
    document.shown().close();
}

} // namespace
} // namespace sorvane::test
