/*
 * Builds a non-modal dialog around the engine launch group, which looks after its own settings.
 * The clear button only emits clearRecentDocumentsRequested, so the list changes through whoever
 * is connected to that signal.
 */
#include "app/PreferencesPanel.h"

#include "app/EngineLaunchPreferences.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

PreferencesPanel::PreferencesPanel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Preferences"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new EngineLaunchPreferences(this));
    auto* note = new QLabel(
        tr("Each simulation keeps its settings in its own document. Apart from how it runs the "
           "engine, Sorvane remembers only the documents you opened recently."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* clear = new QPushButton(tr("Clear Recent Documents"), this);
    clear->setObjectName(QStringLiteral("clearRecentButton"));
    connect(clear, &QPushButton::clicked, this, &PreferencesPanel::clearRecentDocumentsRequested);
    layout->addWidget(clear);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role and so arrives as rejected; hiding keeps the dialog object for the
    // next showing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    layout->addWidget(buttons);
}

} // namespace sorvane
