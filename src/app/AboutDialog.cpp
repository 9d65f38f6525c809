/*
 * Composes an HTML page of version numbers and library licences, and shows it in a
 * modeless-or-modal dialog above a Close button. The page is built once, while the dialog is
 * constructed, so the application version has to be set on QCoreApplication before then to appear.
 */
#include "app/AboutDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

namespace sorvane {

QString AboutDialog::text() {
    struct Library {
        const char* name;
        const char* use;
        const char* licence;
    };
    // What the application, the engine and the batch tool link against.
    static const Library libraries[] = {
        {"Qt", "windows, plots, files and processes", "GNU LGPL version 3"},
        {"libxml2", "reading model and simulation documents", "MIT licence"},
        {"muparser", "the engine's formulas", "BSD 2-clause licence"},
        {"fast_float", "reading numbers", "MIT licence (or Apache 2.0)"},
        {"Open MPI", "sharing sweeps among processes", "BSD 3-clause licence"},
        {"Mesa GLU", "the 3-D view", "SGI Free Software Licence B"},
    };
    // One table row per library. The strings go into the HTML unescaped, so a `<` or `&` in the
    // table above would have to be written as an entity.
    QString rows;
    for (const Library& library : libraries)
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                    .arg(QString::fromLatin1(library.name), QObject::tr(library.use),
                         QObject::tr(library.licence));
    // The four values are filled in by a single `arg` call, so a `%1` inside a value or a row
    // would stay as text. `qVersion()` is the Qt loaded at run time, `QT_VERSION_STR` the one
    // compiled against; the two can differ.
    return QObject::tr("<h2>Sorvane %1</h2>"
                       "<p>Sets up, runs and plots simulations of Quillet models.</p>"
                       "<p>Running on Qt %2 (built with Qt %3).</p>"
                       "<p>Sorvane is shipped with these libraries, each under its own "
                       "licence:</p><table cellspacing=\"6\">%4</table>")
        .arg(QCoreApplication::applicationVersion().isEmpty()
                 ? QStringLiteral("(development build)")
                 : QCoreApplication::applicationVersion(),
             QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR), rows);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Sorvane"));
    // Closing deletes the dialog, so it must be created with `new`, and a caller's pointer dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(text(), this);
    label->setObjectName(QStringLiteral("aboutText"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives here as `rejected`, not `accepted`.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
}

} // namespace sorvane
