// Help inside the application, the start window's buttons and list, and windows inside the
// screen.
#include "app/AboutDialog.h"
#include "app/AppController.h"
#include "app/DocumentMenus.h"
#include "app/HelpWindow.h"
#include "app/RecentDocuments.h"
#include "app/ReleaseNotesWindow.h"
#include "app/StartWindow.h"
#include "window/ScreenPlacement.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// Looks only at the direct items of the Help menu and returns null if none has the text. The
// menu's own title is matched with its ampersand, the items without theirs; text() returns a copy,
// so removing ampersands leaves the menu unchanged.
QAction* helpItem(QMainWindow& window, const QString& text) {
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() != QStringLiteral("&Help"))
            continue;
        for (QAction* item : menu->menu()->actions())
            if (item->text().remove(QLatin1Char('&')) == text)
                return item;
    }
    return nullptr;
}

TEST(HelpTest, TheHelpMenuOpensTheManualTheControlsAndAbout) {
    AppController app;
    QMainWindow window;
    DocumentMenus::install(window, app, nullptr);
    for (const char* text :
         {"Sorvane Help", "Keyboard and Mouse", "Release Notes", "About Sorvane"})
        EXPECT_NE(helpItem(window, QString::fromLatin1(text)), nullptr) << text;
    EXPECT_TRUE(helpItem(window, "Sorvane Help")->shortcuts().contains(QKeySequence(Qt::Key_F1)));

    helpItem(window, "Sorvane Help")->trigger();
    HelpWindow* help = nullptr;
    // The menu item hands nothing back, so the window it opened is looked for among the
    // application's top-level widgets.
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<HelpWindow*>(shown))
            help = found;
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    // Plain text without markup, in which a section's title occurs once in the list of contents
    // and once as its heading. Any further mention of the exact title would fail the count of two.
    const QString manual = help->browser()->toPlainText();
    // Every part a new user needs, in the manual shipped inside the application.
    for (const char* section :
         {"Getting started with the pump example", "The set-up tables", "Running and stopping",
          "Reading the plot", "Keyboard and mouse in the plot", "Exports", "Gridded models",
          "The batch tool, sorvane-batch", "Running on a cluster"})
        EXPECT_EQ(manual.count(QString::fromLatin1(section)), 2) << section << ": listed and shown";
    // The same window again, at the plot's controls.
    helpItem(window, "Keyboard and Mouse")->trigger();
    // The same pointer shows that the window is reused. A scroll position above zero shows that it
    // has moved from the top of the manual to the section.
    EXPECT_EQ(app.showHelp(QStringLiteral("keyboard-and-mouse")), help);
    EXPECT_GT(help->browser()->verticalScrollBar()->value(), 0);

    helpItem(window, "About Sorvane")->trigger();
    AboutDialog* about = app.showAbout();
    EXPECT_TRUE(about->isVisible());
    const QString text = AboutDialog::text();
    // qVersion() gives the Qt library in use at run time, which can differ from the one the
    // program was built with.
    EXPECT_TRUE(text.contains(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))));
    for (const char* library : {"libxml2", "muparser", "Open MPI", "GNU LGPL version 3"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(library))) << library;
}

TEST(HelpTest, TheManualCanBeHandedToABrowserAsAFile) {
    QString error;
    // An empty path stands for failure, and the error text then goes into the test's message.
    const QString path = HelpWindow::manualFile(&error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks for the tag in the raw bytes, since the file has to be HTML that a browser can show.
    EXPECT_TRUE(file.readAll().contains("<h1>Sorvane Help</h1>"));
}

TEST(HelpTest, HelpAndVersionPrintAndExitWithoutADisplay) {
    struct Case {
        QStringList arguments;
        const char* pattern;
    };
    // Without the multiline option ^ matches only at the very start, so nothing may be printed
    // ahead of the expected text. The \S* lets a path stand before the program's name. In the last
    // case -v follows a document, and the version is printed all the same.
    const Case cases[] = {
        {{"--help"}, "^Usage: \\S*sorvane \\[options\\] \\[DOCUMENT"},
        {{"-h"}, "^Usage: \\S*sorvane "},
        {{"--version"}, "^Sorvane \\d+\\.\\d+\\.\\d+\n$"},
        {{"pump.sorvane", "-v"}, "^Sorvane \\d+\\.\\d+\\.\\d+\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess sorvane;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display server and no chosen platform plugin, an exit code of 0 shows that these
        // options are dealt with before a display is needed.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        sorvane.setProcessEnvironment(environment);
        sorvane.start(QStringLiteral(SORVANE_BIN_DIR "/sorvane"), c.arguments);
        ASSERT_TRUE(sorvane.waitForFinished(20000));
        EXPECT_EQ(sorvane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sorvane.exitCode(), 0) << sorvane.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(sorvane.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression(QString::fromLatin1(c.pattern))))
            << out.toStdString();
    }
}

TEST(ScreenPlacementTest, WindowsOpenInsideTheScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // The available geometry leaves out the space taken by panels and docks, so windows must keep
    // clear of those too.
    const QRect area = screen->availableGeometry();
    struct Case {
        const char* name;
        QSize size;
        QPoint at;
    };
    // Positions come from the real screen, so the cases hold whatever its size. The first can pass
    // only if the window is shrunk, the next two only if it is moved, and the last must be left
    // alone.
    const Case cases[] = {
        {"larger than the screen", area.size() * 2, area.topLeft()},
        {"off to the right and below", {300, 200}, area.bottomRight() + QPoint(500, 500)},
        {"off to the left and above", {300, 200}, area.topLeft() - QPoint(900, 900)},
        {"inside already", {300, 200}, area.topLeft() + QPoint(40, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(c.size);
        window.move(c.at);
        placeInsideScreen(window);
        EXPECT_TRUE(area.contains(window.geometry()))
            << window.geometry().x() << "," << window.geometry().y();
        if (QString::fromLatin1(c.name) == QLatin1String("inside already")) {
            // The window has not been shown and so has no frame yet, which makes pos() exactly the
            // point given to move().
            EXPECT_EQ(window.pos(), c.at);
        }
    }
    // Over another window, centred on it.
    QWidget near;
    // The centre of this window lies 400 right of and 300 below the area's corner: 100 plus half
    // of 600, and 100 plus half of 400.
    near.setGeometry(area.left() + 100, area.top() + 100, 600, 400);
    ReleaseNotesWindow notes;
    placeInsideScreen(notes, &near);
    EXPECT_TRUE(area.contains(notes.geometry()));
}

TEST(StartWindowTest, TheThreeWaysInLookAlike) {
    AppController app;
    StartWindow start(app);
    const auto* newButton = start.findChild<QPushButton*>(QStringLiteral("newButton"));
    const auto* openButton = start.findChild<QPushButton*>(QStringLiteral("openButton"));
    const auto* exampleButton = start.findChild<QPushButton*>(QStringLiteral("exampleButton"));
    ASSERT_TRUE(newButton && openButton && exampleButton);
    // Both other buttons are compared with the example button, so all three share one minimum
    // width.
    EXPECT_EQ(newButton->minimumWidth(), exampleButton->minimumWidth());
    EXPECT_EQ(openButton->minimumWidth(), exampleButton->minimumWidth());
    // The shared width must be at least what the example button asks for, or its label would be
    // cut off.
    EXPECT_GE(exampleButton->minimumWidth(), exampleButton->sizeHint().width());
}

TEST(RecentDocumentsTest, SameNamesShowTheirFolders) {
    struct Case {
        const char* name;
        QStringList paths;
        QStringList shown;
    };
    // A file name stands alone while it is the only one of its kind. If it occurs twice, the name
    // of its folder is added; if the folder names are the same too, as with the two called runs,
    // the folder's full path is added instead. Names without a clash stay short even beside others
    // that have one, as crop.sorvane does in the second case.
    const Case cases[] = {
        {"different names",
         {"/a/pump.sorvane", "/b/crop.sorvane"},
         {"pump.sorvane", "crop.sorvane"}},
        {"the same name",
         {"/home/u/examples/pump.sorvane", "/home/u/work/pump.sorvane", "/x/crop.sorvane"},
         {"pump.sorvane \u2014 examples", "pump.sorvane \u2014 work", "crop.sorvane"}},
        {"the same name and folder name",
         {"/one/runs/pump.sorvane", "/two/runs/pump.sorvane"},
         {"pump.sorvane \u2014 /one/runs", "pump.sorvane \u2014 /two/runs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names come back in the order of the paths, one for each, so a list can show them
        // side by side with the files they stand for.
        EXPECT_EQ(RecentDocuments::displayNames(c.paths), c.shown);
    }
}

} // namespace
} // namespace sorvane::test
